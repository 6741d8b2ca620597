#pragma once
// The window backend that Builder::run hands the shell to. Each build links
// exactly one: GTK 4 / WebKitGTK on linux, and on windows one that only says
// there is no window (the WebView2 SDK cannot be had here).

#include <vector>

#include "common/result.hpp"
#include "shell/context.hpp"
#include "shell/invocation.hpp"
#include "shell/plugin.hpp"

namespace quenro::shell {

// Runs the event loop on the calling thread; when it is ready, creates the
// window "main" and calls `setup` once. Ends the process when the loop ends;
// answers only when the shell cannot be built.
Result<void> run_window_backend(AppContext context, std::vector<Plugin> plugins, CommandHandler handler,
                                SetupHook setup);

}  // namespace quenro::shell
