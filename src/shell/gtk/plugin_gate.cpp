/*
 * Stateless checks on text: one splits a call's name into plug-in and command, another refuses a
 * call at the first test it fails, in the order page origin, window label, command name.
 */
#include "shell/gtk/plugin_gate.hpp"

#include <algorithm>

#include "shell/glob_pattern.hpp"

namespace quenro::shell::gtk {

bool is_app_page(std::string_view uri) {
    // The origin must end right there: "quenro://app.evil/" or
    // "quenro://app:1/" are other origins.
    return uri.starts_with(kAppOrigin) && uri.size() > kAppOrigin.size() && uri[kAppOrigin.size()] == '/';
}

// Both parts are views into the text behind `name`, which must outlive the result.
std::optional<PluginCommandName> parse_plugin_command(std::string_view name) {
    constexpr std::string_view prefix = "plugin:";
    if (!name.starts_with(prefix)) return std::nullopt;
    auto rest = name.substr(prefix.size());
    auto bar = rest.find('|');
    // In "opener|open_url" the bar is at 6; "|open_url" has it at 0 and "opener|" at 6 of 7, so
    // both are turned away.
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
    return PluginCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::optional<std::string> plugin_call_refusal(const CapabilitySet& capabilities, std::string_view full_name,
                                               std::string_view window_label, std::string_view page_uri) {
    const std::string name(full_name);
    if (!is_app_page(page_uri)) return name + " not allowed from a page outside the app's own origin";
    if (!glob_matches(capabilities.window_label_pattern, window_label))
        return name + " not allowed for the window \"" + std::string(window_label) + "\" by the capability set";
    const auto& allowed = capabilities.allowed_commands;
    // The full name must match an entry exactly, "plugin:" included; an empty list refuses every
    // command.
    if (std::find(allowed.begin(), allowed.end(), full_name) == allowed.end())
        return name + " not allowed by the capability set";
    return std::nullopt;
}

}  // namespace quenro::shell::gtk
