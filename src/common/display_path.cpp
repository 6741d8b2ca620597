/*
 * Converts between paths and UTF-8 text, with a branch per platform because native paths are wide
 * on Windows. Replaced characters are lost, so displayed text may not lead back to the same path.
 */
#include "common/display_path.hpp"

#include "common/utf8.hpp"

namespace quenro {

#ifdef _WIN32
std::string display_path(const std::filesystem::path& path) { return wide_to_utf8(path.native()); }

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(utf8_to_wide(text)); }
#else
std::string display_path(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(std::string(text)); }
#endif

}  // namespace quenro
