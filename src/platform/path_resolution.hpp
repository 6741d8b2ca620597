#pragma once
// The platform's rules for path text and for asking the file system what a
// path really names. Windows: drive letters, UNC and "\\?\" forms, the final
// path name of an opened handle. Linux: "/"-rooted paths, realpath, and a
// backslash is an ordinary character of a name.

#include <filesystem>
#include <optional>

namespace quenro::platform {

// Absolute in the platform's sense: "C:\" (a drive, a colon and a separator),
// "\\server", "\\?\" on windows; a leading "/" on linux. A drive without a
// separator after its colon, or a separator without a drive, is not.
bool is_absolute_path(const std::filesystem::path& path);

// `part` joined onto `base`: an absolute part replaces the base; on windows a
// part with its own drive replaces it too, and a part that begins with a
// separator keeps the base's drive (or share) and replaces the rest.
std::filesystem::path join_path(const std::filesystem::path& base, const std::filesystem::path& part);

// The canonical form of an existing object (folder or file): every link and
// junction resolved, the stored letter case of each component, and on windows
// in the ordinary absolute form ("C:\...", or "\\server\share\..." on a
// share). Absent when the object cannot be opened for any reason (missing,
// access denied, bad name).
std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// `path` with its deepest existing ancestor in the canonical form and the
// names below that ancestor carried over as typed, so that it may name
// something a write is about to create. Absent when no ancestor is left
// after cutting plain names off the end (a ".." among the missing names, or
// nothing to cut), and when the path leads through or ends in a link that
// does not resolve. Linux walks the path once, one open per name; windows
// asks the system for the canonical form a number of times that grows with
// the logarithm of the number of names.
std::optional<std::filesystem::path> resolve_through_existing_ancestor(const std::filesystem::path& path);

// True when the last component itself exists as a link (a symbolic link, or a
// reparse point on windows), whether or not its target can be reached.
bool exists_as_link(const std::filesystem::path& path);

// True when `path` lies inside `root`, decided component by component: only
// separators divide components (on linux only "/"), a trailing separator
// changes nothing, the drive letter matches in either case, every other
// component must be equal character for character.
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace quenro::platform
