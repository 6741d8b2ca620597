#pragma once
// The user's roaming application-data folder (RoamingAppData on windows,
// $XDG_DATA_HOME or ~/.local/share on linux), or why it cannot be resolved.

#include <filesystem>

#include "common/result.hpp"

namespace quenro::platform {

Result<std::filesystem::path> roaming_app_data_dir();

}  // namespace quenro::platform
