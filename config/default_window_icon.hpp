#pragma once
// The icon of every window that sets none of its own (drawn by icons/draw_icons.py).

#include "shell/context.hpp"

namespace quenro {

shell::WindowIcon default_window_icon();

}  // namespace quenro
