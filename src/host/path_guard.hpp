#pragma once
// The one gate for every path a host tool touches on an agent's behalf: the
// text becomes an absolute path with every link resolved, which must lie
// inside the home directory and must not touch credential or key material.
// Pure: reads the environment and the file system afresh at each call,
// remembers nothing, and never creates or changes anything.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace quenro {

// The resolved path, or one of the guard's error texts:
// "path holds a NUL character", "path is required", "cannot resolve the home directory",
// "no working directory to resolve a relative path against",
// "cannot resolve path: <requested>",
// "no accessible directory is configured on this machine",
// "path is outside the accessible area (<roots>): <resolved>",
// "access to credential and key material is blocked on this machine: <resolved>".
// The resolved path may name something that does not exist yet (its missing
// trailing names are carried over as typed); it never ends in a link that
// does not resolve.
Result<std::filesystem::path> resolve_guarded_path(std::string_view path_text);

// The refusal of a path to credential or key material (the last error above).
std::string credential_refusal(const std::filesystem::path& path);

// The display forms of the accessible roots, for the "outside" message.
std::vector<std::string> paths_to_strings(const std::vector<std::filesystem::path>& roots);

}  // namespace quenro
