#pragma once
// The capability set the window "main" gets: which of the shell's plug-in
// commands its own pages may call, and the addresses the opener may open.

#include "shell/context.hpp"

namespace quenro {

shell::CapabilitySet main_window_capabilities();

}  // namespace quenro
