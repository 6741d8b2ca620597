#include "shell/plugins/opener.hpp"

#include <string>
#include <vector>

#include "shell/glob_pattern.hpp"
#include "shell/plugins/detached_launch.hpp"

namespace quenro {
namespace {

// A primary-button click on a link that no page handler has taken, without
// Meta or Alt, that asks for a new window (target _blank, or Ctrl/Shift held)
// and names a mail, telephone or web address, goes to the system's handler
// instead of navigating the web view. Listening on window in the bubbling
// phase puts us after the page's own handlers, so defaultPrevented is final.
constexpr const char* kLinkClickScript = R"JS((() => {
  const schemes = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.href);
    if (!link) return;
    const newWindow = link.target.toLowerCase() === "_blank" || event.ctrlKey || event.shiftKey;
    if (!newWindow) return;
    let scheme;
    try { scheme = new URL(link.href).protocol; } catch { return; }
    if (!schemes.has(scheme)) return;
    const shell = window.__QUENRO_SHELL__;
    if (!shell) return;
    event.preventDefault();
    shell.invoke("plugin:opener|open_url", { url: link.href }).catch((error) => console.error("[opener]", error));
  });
})();)JS";

void open_url(shell::PluginCall call) {
    const nlohmann::json* url = nullptr;
    if (call.arguments.is_object()) {
        auto found = call.arguments.find("url");
        if (found != call.arguments.end()) url = &*found;
    }
    if (!url || !url->is_string()) {
        call.responder.reject_text(
            "invalid argument `url` of command `plugin:opener|open_url`: expected the address to open as a string");
        return;
    }
    auto opened = open_with_default_handler(call.app->context().capabilities.opener_scope,
                                            url->get_ref<const std::string&>());
    if (!opened) {
        call.responder.reject_text(opened.error());
        return;
    }
    call.responder.resolve("null");
}

}  // namespace

bool opener_scope_allows(const std::vector<std::string>& scope, std::string_view address) {
    for (const std::string& pattern : scope)
        if (shell::glob_matches(pattern, address)) return true;
    return false;
}

Result<void> open_with_default_handler(const std::vector<std::string>& scope, const std::string& address) {
    if (!opener_scope_allows(scope, address))
        return fail("not allowed to open this address: the opener opens only mailto:, tel:, http:// and https:// addresses");
    // One argv element, no shell: nothing in the address can become a command.
    auto launched = shell::launch_detached("xdg-open", {address});
    if (!launched) return fail("cannot open the address: " + launched.error());
    return {};
}

shell::Plugin make_opener_plugin() {
    shell::Plugin plugin;
    plugin.name = "opener";
    plugin.init_script = kLinkClickScript;
    plugin.handle = [](shell::PluginCall call) {
        if (call.command == "open_url") {
            open_url(std::move(call));
        } else if (call.command == "reveal_item_in_dir") {
            call.responder.reject_text("revealing an item in its folder is not supported by this shell");
        } else {
            call.responder.reject_text("unknown command `plugin:opener|" + call.command + "`");
        }
    };
    return plugin;
}

}  // namespace quenro
