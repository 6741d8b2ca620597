#include "shell/gtk/plugin_gate.hpp"

#include <algorithm>

namespace quenro::shell::gtk {

bool is_app_page(std::string_view uri) {
    // The origin must end right there: "quenro://app.evil/" or
    // "quenro://app:1/" are other origins.
    return uri.starts_with(kAppOrigin) && uri.size() > kAppOrigin.size() && uri[kAppOrigin.size()] == '/';
}

std::optional<PluginCommandName> parse_plugin_command(std::string_view name) {
    constexpr std::string_view prefix = "plugin:";
    if (!name.starts_with(prefix)) return std::nullopt;
    auto rest = name.substr(prefix.size());
    auto bar = rest.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
    return PluginCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

bool pattern_matches(std::string_view pattern, std::string_view text) {
    // Iterative glob with one backtrack point: linear enough for window labels.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::string> plugin_call_refusal(const CapabilitySet& capabilities, std::string_view full_name,
                                               std::string_view window_label, std::string_view page_uri) {
    const std::string name(full_name);
    if (!is_app_page(page_uri)) return name + " not allowed from a page outside the app's own origin";
    if (!pattern_matches(capabilities.window_label_pattern, window_label))
        return name + " not allowed for the window \"" + std::string(window_label) + "\" by the capability set";
    const auto& allowed = capabilities.allowed_commands;
    if (std::find(allowed.begin(), allowed.end(), full_name) == allowed.end())
        return name + " not allowed by the capability set";
    return std::nullopt;
}

}  // namespace quenro::shell::gtk
