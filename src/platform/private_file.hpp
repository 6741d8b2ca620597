#pragma once
// Files that hold secrets (the control token, the user's service token) are
// readable and writable by the current user alone from the moment they exist:
// mode 0600 on linux, an ACL granting only the current user on windows.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quenro::platform {

// Creates the missing parent folders, then creates `path` or replaces its
// whole content with `content`. An existing file is made owner-only before
// the new content goes in. Failures answer the system's error text.
Result<void> write_private_file(const std::filesystem::path& path, std::string_view content);

// The whole content of `path`; none when no file exists there (a missing
// parent folder included). Other failures answer the system's error text.
Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path);

}  // namespace quenro::platform
