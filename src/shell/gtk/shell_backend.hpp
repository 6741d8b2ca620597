#pragma once
// The GTK 4 / WebKitGTK backend behind shell::Builder::run.

#include <vector>

#include "common/result.hpp"
#include "shell/context.hpp"
#include "shell/invocation.hpp"
#include "shell/plugin.hpp"

namespace quenro::shell::gtk {

// Runs the event loop on the calling thread; when it is ready, creates the
// window "main" and calls `setup` once. Ends the process when the loop ends;
// answers only when the shell cannot be built.
Result<void> run_gtk_shell(AppContext context, std::vector<Plugin> plugins, CommandHandler handler,
                           SetupHook setup);

}  // namespace quenro::shell::gtk
