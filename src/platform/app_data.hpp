#pragma once
// The user's roaming application-data folder (RoamingAppData on windows,
// $XDG_DATA_HOME or ~/.local/share on linux); absent when it cannot be resolved.

#include <filesystem>
#include <optional>

namespace quenro::platform {

std::optional<std::filesystem::path> roaming_app_data_dir();

}  // namespace quenro::platform
