#pragma once
// The start routine: configures the window shell, builds the application
// context on its own large-stack thread, then runs the shell. Never returns.

#include <functional>

#include "shell/assets/asset_table.hpp"
#include "shell/context.hpp"

namespace quenro {

using ContextFactory = std::function<shell::AppContext(shell::EmbeddedAssetTable)>;

// The program's start: the compiled-in table and `app_context`.
[[noreturn]] void run();

// The same routine with the context made by `factory` (tests give a failing one).
[[noreturn]] void run_with(ContextFactory factory);

// Writes "fatal error: MESSAGE" to standard error and ends the process with status 101.
[[noreturn]] void fatal_error(const std::string& message);

}  // namespace quenro
