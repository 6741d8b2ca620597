#pragma once
// The user's home directory: USERPROFILE on windows, HOME on linux, used
// exactly as set (not trimmed, not resolved). Read afresh at every call so a
// change of the variable takes effect at once; unset or empty means there is
// no home directory. The path guard resolves it before it compares paths
// with it, as it resolves the paths.

#include <filesystem>
#include <optional>

namespace quenro::platform {

std::optional<std::filesystem::path> home_directory();

}  // namespace quenro::platform
