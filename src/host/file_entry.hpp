#pragma once
// Building and ordering the FileEntry records of listings and search matches.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/records.hpp"
#include "platform/directory_reader.hpp"

namespace quenro {

// An entry name as text; characters that cannot be shown become U+FFFD.
std::string entry_name_text(platform::NativeName name);

// `folder` followed by one separator and `name` (no second separator after a root).
std::filesystem::path join_entry(const std::filesystem::path& folder, platform::NativeName name);

// The same on a path's text, which a walk keeps for each folder: building a
// path splits it into its components, which costs the depth of the tree.
platform::NativePath join_entry_text(platform::NativePath folder, platform::NativeName name);

// Folders first, then by name compared byte by byte on its UTF-8 form; stable.
void sort_dir_entries(std::vector<FileEntry>& entries);

}  // namespace quenro
