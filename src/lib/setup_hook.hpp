#pragma once
#include "shell/app_handle.hpp"

namespace quenro {

// The shell's setup hook: starts the background services once the window exists.
void setup_control_services(const shell::AppHandle& app);

}  // namespace quenro
