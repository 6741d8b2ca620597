/*
 * Gathers plug-ins, a command handler and a setup hook through chainable setters, then run() moves
 * them into the GTK shell. Plug-ins add up in call order, while a second handler or hook replaces
 * the first.
 */
#include "shell/builder.hpp"

#if !defined(_WIN32)
#include "shell/gtk/shell_backend.hpp"
#endif

namespace quenro::shell {

Builder& Builder::plugin(Plugin plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Result<void> Builder::run(AppContext context) {
#if defined(_WIN32)
    // The windows build carries no web view (no WebView2 SDK here).
    (void)context;
    return fail("this build has no window shell");
#else
    return gtk::run_gtk_shell(std::move(context), std::move(plugins_), std::move(handler_), std::move(setup_));
#endif
}

}  // namespace quenro::shell
