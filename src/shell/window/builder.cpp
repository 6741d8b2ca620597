/*
 * Gathers the parts of the application and hands them to the window backend; plug-ins add up in
 * call order, while a later handler or hook replaces the earlier one.
 */
#include "shell/window/builder.hpp"

#include "shell/window/window_backend.hpp"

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

// Moves the gathered parts out, so a Builder serves for one run.
Result<void> Builder::run(AppContext context) {
    return run_window_backend(std::move(context), std::move(plugins_), std::move(handler_), std::move(setup_));
}

}  // namespace quenro::shell
