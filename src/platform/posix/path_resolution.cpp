#include "platform/path_resolution.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace quenro::platform {

namespace {

// Components divided by "/"; a leading "/" is a component of its own so that
// a relative path never matches an absolute one.
std::vector<std::string_view> components(std::string_view text) {
    std::vector<std::string_view> out;
    if (!text.empty() && text.front() == '/') out.push_back("/");
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == '/') ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != '/') ++pos;
        if (pos > start) out.push_back(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace

bool is_absolute_path(const std::filesystem::path& path) {
    return !path.native().empty() && path.native().front() == '/';
}

std::filesystem::path join_path(const std::filesystem::path& base, const std::filesystem::path& part) {
    if (is_absolute_path(part)) return part;
    if (part.empty()) return base;
    std::string text = base.native();
    if (!text.empty() && text.back() != '/') text.push_back('/');
    text += part.native();
    return std::filesystem::path(std::move(text));
}

std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::filesystem::path(resolved.get());
}

bool exists_as_link(const std::filesystem::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto inner = components(path.native());
    const auto outer = components(root.native());
    if (outer.size() > inner.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (inner[i] != outer[i]) return false;
    return true;
}

}  // namespace quenro::platform
