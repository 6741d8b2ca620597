#pragma once
// Who may call what: the app-origin test for every call from the page, and
// the capability check for plug-in calls. No GTK here, so it is tested alone.

#include <optional>
#include <string>
#include <string_view>

#include "shell/context.hpp"

namespace quenro::shell::gtk {

inline constexpr std::string_view kAppOrigin = "quenro://app";

// True for an address on the app's own origin ("quenro://app/...").
bool is_app_page(std::string_view uri);

struct PluginCommandName {
    std::string_view plugin;
    std::string_view command;
};

// "plugin:NAME|COMMAND" split in two; absent when `name` is not a plug-in call
// or either part is empty.
std::optional<PluginCommandName> parse_plugin_command(std::string_view name);

// Null when the capability set allows `full_name` for this window from this
// page; otherwise the refusal text for the page.
std::optional<std::string> plugin_call_refusal(const CapabilitySet& capabilities, std::string_view full_name,
                                               std::string_view window_label, std::string_view page_uri);

}  // namespace quenro::shell::gtk
