/*
 * Turns native entry names into text and joined paths, and puts finished records in display order;
 * the path form of the join goes through the text form, so both place separators alike.
 */
#include "host/file_entry.hpp"

#include <algorithm>

#include "common/utf8.hpp"

namespace quenro {

std::string entry_name_text(platform::NativeName name) {
#ifdef _WIN32
    return wide_to_utf8(name);
#else
    return utf8_lossy(name);
#endif
}

std::filesystem::path join_entry(const std::filesystem::path& folder, platform::NativeName name) {
    return std::filesystem::path(join_entry_text(folder.native(), name));
}

platform::NativePath join_entry_text(platform::NativePath folder, platform::NativeName name) {
    // An empty folder counts as lacking a separator, so joining "a" to it gives a path that starts
    // with one.
    const bool ends_in_separator =
        !folder.empty() && (folder.back() == std::filesystem::path::preferred_separator || folder.back() == '/');
    if (!ends_in_separator) folder.push_back(std::filesystem::path::preferred_separator);
    folder.append(name);
    return folder;
}

void sort_dir_entries(std::vector<FileEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        // Decides every mixed pair, so names are compared only within one kind.
        if (a.is_dir != b.is_dir) return a.is_dir;
        return a.name < b.name;  // char_traits<char> compares as unsigned bytes
    });
}

}  // namespace quenro
