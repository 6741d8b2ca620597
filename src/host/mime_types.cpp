/*
 * Finds a content type by searching a small fixed table for the file name's extension, and falls
 * back to one generic type.
 */
#include "host/mime_types.hpp"

#include <array>
#include <string>
#include <utility>

#include "common/display_path.hpp"
#include "common/unicode_lower.hpp"

namespace quenro {

namespace {

// Keys are lower case and without the dot, since the lookup compares them exactly with the
// lower-cased extension.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
    {"md", "text/markdown"},
    {"txt", "text/plain"},
    {"log", "text/plain"},
    {"csv", "text/csv"},
    {"json", "application/json"},
    {"pdf", "application/pdf"},
    {"zip", "application/zip"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"pbix", "application/x-powerbi"},
}};

constexpr std::string_view kUnknown = "application/octet-stream";

}  // namespace

std::string_view mime_type_by_extension(const std::filesystem::path& path) {
    const std::string name = display_path(path.filename());
    const std::size_t dot = name.rfind('.');
    // "a.tar.zip" gives "zip", while ".txt" has its only dot in front and stays unknown.
    if (dot == std::string::npos || dot == 0) return kUnknown;
    const std::string extension = unicode_lower(std::string_view(name).substr(dot + 1));
    // A name that ends in a dot, such as "notes.", gets here.
    if (extension.empty()) return kUnknown;
    for (const auto& [key, type] : kTypes)
        if (key == extension) return type;
    return kUnknown;
}

}  // namespace quenro
