#include "shell/gtk/page_command_interface.hpp"

#include "common/base64.hpp"
#include "common/json_writer.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/arguments.hpp"
#include "shell/gtk/page_command_scripts.hpp"
#include "shell/gtk/core_commands.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/plugin_gate.hpp"

namespace quenro::shell::gtk {

namespace {

// A call as the relay sends it: "PAGE\nID\nJSON"; this is what the JSON says.
struct Call {
    std::string name;
    Arguments arguments;
};

// The relay's mark of its page (16 bytes in lower-case hexadecimal); anything
// else did not come from the relay.
bool is_page_mark(std::string_view text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Where an answer goes and the rest of the message, or nothing when no
// relay could be told which call it answers.
std::optional<std::pair<CallAddress, std::string_view>> read_call_address(std::string_view text) {
    auto first = text.find('\n');
    if (first == std::string_view::npos || !is_page_mark(text.substr(0, first))) return std::nullopt;
    std::string_view rest = text.substr(first + 1);
    auto second = rest.find('\n');
    if (second == std::string_view::npos || second == 0) return std::nullopt;
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + second, id);
    if (error != std::errc{} || end != rest.data() + second) return std::nullopt;
    return std::pair{CallAddress{std::string(text.substr(0, first)), id}, rest.substr(second + 1)};
}

Result<Call> read_call(std::string_view body_text) {
    auto body = nlohmann::json::parse(body_text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return fail("the call is not a JSON object");
    auto name = body.find("name");
    if (name == body.end() || !name->is_string()) return fail("the call names no command");

    Call call{name->get<std::string>(), nlohmann::json::object()};
    if (auto raw = body.find("raw"); raw != body.end()) {
        if (!raw->is_string()) return fail("the call's raw payload is not Base64 text");
        auto bytes = base64_decode(raw->get_ref<const std::string&>());
        if (!bytes) return fail("the call's raw payload is not valid Base64: " + bytes.error());
        call.arguments = RawBytes{std::move(*bytes)};
    } else if (auto args = body.find("args"); args != body.end()) {
        call.arguments = std::move(*args);
    }
    return call;
}

}  // namespace

PageCommandInterface::PageCommandInterface(std::shared_ptr<const AppHandle> app, std::vector<Plugin> plugins,
                             CommandHandler handler, std::string window_label)
    : app_(std::move(app)),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      window_label_(std::move(window_label)) {}

void PageCommandInterface::install(WebKitUserContentManager* manager) {
    // Without a reply: a reply is made of a value of the message's script
    // context, and a context kept across a long command outlives the view's
    // own hold on it, so that our release would tear the engine down at a
    // moment of our choosing. Answers go back through the relay instead.
    webkit_user_content_manager_register_script_message_handler(manager, kRelayHandler, kRelayWorld);
    std::string signal = std::string("script-message-received::") + kRelayHandler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);

    const char* const app_pages[] = {kAppPagePattern, nullptr};
    auto add = [&](const char* source, const char* world) {
        WebKitUserScript* script =
            world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, app_pages,
                                                     nullptr)
                  : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    };
    add(kRelayScript, kRelayWorld);
    add(kPageScript, nullptr);
    for (const auto& plugin : plugins_)
        if (!plugin.init_script.empty()) add(plugin.init_script.c_str(), nullptr);
}

void PageCommandInterface::attach(GtkWindow* window, WebKitWebView* view) {
    window_ = window;
    view_ = view;
}

bool PageCommandInterface::page_is_app_page() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri && is_app_page(uri);
}

void PageCommandInterface::on_message(WebKitUserContentManager*, JSCValue* value, gpointer self) {
    static_cast<PageCommandInterface*>(self)->receive(value);
}

// Reads the message while the signal lasts and keeps nothing of the script
// engine: only its text goes on.
void PageCommandInterface::receive(JSCValue* value) {
    if (!jsc_value_is_string(value)) return;
    gchar* raw_text = jsc_value_to_string(value);
    std::string text = raw_text ? raw_text : "";
    g_free(raw_text);

    // Only our relay posts here, and it always sends its mark and the id; a
    // message without them has no one to answer.
    auto address = read_call_address(text);
    if (!address) return;
    Responder responder = responder_for(address->first);
    // The relay only runs on app pages, but the page shown now is what
    // counts: nothing from another origin reaches a command or a plug-in.
    if (!page_is_app_page()) {
        responder.reject_text("the command interface is only available to the app's own pages");
        return;
    }
    auto call = read_call(address->second);
    if (!call) {
        responder.reject_text(call.error());
        return;
    }
    if (call->name.starts_with("plugin:"))
        call_plugin(address->first.page, call->name, std::move(call->arguments), std::move(responder));
    else
        call_program_command(std::move(call->name), std::move(call->arguments), std::move(responder));
}

Responder PageCommandInterface::responder_for(CallAddress address) {
    // Any thread: the answer hops to the main thread, which alone touches the view.
    return Responder([this, address = std::move(address)](bool ok, std::string json_text) {
        run_on_main_thread([this, address, ok, json_text = std::move(json_text)] { send_answer(address, ok, json_text); });
    });
}

void PageCommandInterface::send_answer(const CallAddress& address, bool ok, const std::string& json_text) {
    // A malformed answer would leave the page's promise waiting forever
    // (its relay could not read the id), so it becomes a rejection.
    const bool well_formed = nlohmann::json::accept(json_text);
    std::string detail = quenro::json_text([&](JsonWriter& out) {
        out.begin_object().key("id").integer(address.id).key("ok").boolean(ok && well_formed).key("value");
        well_formed ? out.json(json_text) : out.string("the command answered malformed JSON");
        out.end_object();
    });
    deliver_to_relay(address.page, "quenro-shell:answer", detail);
}

void PageCommandInterface::call_program_command(std::string name, Arguments arguments, Responder responder) {
    Invocation invocation{std::move(name), std::move(arguments), app_, std::move(responder)};
    if (handler_ && handler_(std::move(invocation))) return;
    invocation.responder.reject_text(command_not_found_text(invocation.command));
}

void PageCommandInterface::call_plugin(const std::string& page, const std::string& name, Arguments arguments,
                                       Responder responder) {
    auto parsed = parse_plugin_command(name);
    if (!parsed) {
        responder.reject_text(name + " is not a plug-in command of the form plugin:NAME|COMMAND");
        return;
    }
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (auto refusal = plugin_call_refusal(app_->context().capabilities, name, window_label_, uri ? uri : "")) {
        responder.reject_text(*refusal);
        return;
    }
    if (auto answer = answer_core_command(name, app_->context(), window_)) {
        responder.resolve(std::move(*answer));
        return;
    }
    for (const auto& plugin : plugins_) {
        if (plugin.name != parsed->plugin || !plugin.handle) continue;
        auto* json = std::get_if<nlohmann::json>(&arguments);
        if (!json) {
            responder.reject_text(name + " takes a JSON object of arguments, not raw bytes");
            return;
        }
        plugin.handle(PluginCall{std::string(parsed->command), std::move(*json), app_, std::move(responder),
                                 [this, page](const nlohmann::json& argument) {
                                     return open_progress_stream(page, argument);
                                 }});
        return;
    }
    responder.reject_text(name + " not supported by this shell");
}

ProgressSend PageCommandInterface::open_progress_stream(const std::string& page, const nlohmann::json& argument) {
    if (!argument.is_object()) return {};
    auto id = argument.find("__progressStream__");
    if (id == argument.end() || !id->is_number_unsigned()) return {};
    std::uint64_t stream = id->get<std::uint64_t>();
    return [this, page, stream](std::string json_text) {
        run_on_main_thread(
            [this, page, stream, json_text = std::move(json_text)] { send_progress(page, stream, json_text); });
    };
}

void PageCommandInterface::send_progress(const std::string& page, std::uint64_t id, const std::string& json_text) {
    if (!nlohmann::json::accept(json_text)) return;
    std::string detail = quenro::json_text(
        [&](JsonWriter& out) { out.begin_object().key("id").integer(id).key("message").json(json_text).end_object(); });
    deliver_to_relay(page, "quenro-shell:progress", detail);
}

void PageCommandInterface::deliver_to_relay(const std::string& page, std::string_view event,
                                            const std::string& detail) {
    // Only the relay that made the call holds its mark, and a relay runs only
    // in the top frame of an app page: a page of another origin, or a page
    // loaded since the call, has no receiver with that mark and gets nothing.
    // No result is asked for, so the view hands back no script value either.
    // One call whose text never changes, with the answer in its arguments:
    // the engine compiles it once instead of a new script text per answer.
    // Both texts are JSON the reader accepted, so valid UTF-8, as a GVariant
    // string must be.
    if (!view_) return;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "page", "s", page.c_str());
    g_variant_dict_insert(&arguments, "type", "s", std::string(event).c_str());
    g_variant_dict_insert(&arguments, "detail", "s", detail.c_str());
    webkit_web_view_call_async_javascript_function(view_, kRelayDeliverCall, -1, g_variant_dict_end(&arguments),
                                                   kRelayWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quenro::shell::gtk
