#pragma once
// The few granted plug-in commands the shell answers itself: the app's
// identity and reads of the window's title and size.

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

#include "shell/context.hpp"

namespace quenro::shell::gtk {

// The JSON answer when `full_name` is one of them; absent otherwise.
std::optional<std::string> answer_core_command(std::string_view full_name, const AppContext& context,
                                               GtkWindow* window);

}  // namespace quenro::shell::gtk
