#include "platform/path_resolution.hpp"

#include "platform/win32/final_path_name.hpp"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace quenro::platform {

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_ascii_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool has_drive(std::wstring_view text) { return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == L':'; }

wchar_t ascii_upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

// The drive ("C:") or share ("\\server\share") that a path begins with.
std::wstring_view root_prefix(std::wstring_view text) {
    if (has_drive(text)) return text.substr(0, 2);
    if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
        std::size_t pos = 2;
        for (int names = 0; names < 2; ++names) {
            while (pos < text.size() && !is_separator(text[pos])) ++pos;
            if (names == 0 && pos < text.size()) ++pos;
        }
        return text.substr(0, pos);
    }
    return {};
}

// Components divided by either separator. A leading run of separators is a
// component of its own ("\" for a rooted path, "\\" for a share or device
// path), so paths of different kinds never match each other.
std::vector<std::wstring_view> components(std::wstring_view text) {
    std::vector<std::wstring_view> out;
    std::size_t pos = 0;
    if (!text.empty() && is_separator(text[0])) {
        while (pos < text.size() && is_separator(text[pos])) ++pos;
        out.push_back(pos >= 2 ? std::wstring_view(L"\\\\") : std::wstring_view(L"\\"));
    }
    while (pos < text.size()) {
        while (pos < text.size() && is_separator(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !is_separator(text[pos])) ++pos;
        if (pos > start) out.push_back(text.substr(start, pos - start));
    }
    return out;
}

bool same_component(std::wstring_view a, std::wstring_view b, bool first) {
    if (first && a.size() == 2 && b.size() == 2 && has_drive(a) && has_drive(b))
        return ascii_upper(a[0]) == ascii_upper(b[0]);
    return a == b;
}

// How much of a path cutting names off its end never takes away: the drive
// and its separator (C:\ ), the share (\\server\share\ ), and the same
// behind the device prefix (\\?\C:\ and \\?\UNC\server\share\ ).
std::size_t root_length(std::wstring_view text) {
    constexpr std::wstring_view device = L"\\\\?\\";
    constexpr std::wstring_view device_share = L"\\\\?\\UNC\\";
    std::size_t length = 0;
    if (text.starts_with(device_share)) {
        length = device_share.size();
        for (int names = 0; names < 2; ++names) {
            while (length < text.size() && !is_separator(text[length])) ++length;
            if (names == 0 && length < text.size()) ++length;
        }
    } else if (text.starts_with(device)) {
        length = device.size() + root_prefix(text.substr(device.size())).size();
    } else {
        length = root_prefix(text).size();
    }
    if (length < text.size() && is_separator(text[length])) ++length;
    return length;
}

struct Handle {
    HANDLE value;
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
    }
};

std::optional<std::wstring> full_path_text(const std::wstring& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
}

}  // namespace

bool is_absolute_path(const std::filesystem::path& path) {
    const std::wstring_view text = path.native();
    if (has_drive(text)) return text.size() >= 3 && is_separator(text[2]);
    return text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]);
}

std::filesystem::path join_path(const std::filesystem::path& base, const std::filesystem::path& part) {
    const std::wstring_view text = part.native();
    if (text.empty()) return base;
    if (is_absolute_path(part) || has_drive(text)) return part;
    if (is_separator(text[0])) return std::filesystem::path(std::wstring(root_prefix(base.native())) + std::wstring(text));
    std::wstring joined = base.native();
    if (!joined.empty() && !is_separator(joined.back())) joined.push_back(L'\\');
    joined += text;
    return std::filesystem::path(std::move(joined));
}

std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    // The text rule first (drops "." and applies ".." without looking at the
    // disk), then the object itself, opened for no access so that folders and
    // files the user may not read still resolve.
    const auto full = full_path_text(path.native());
    if (!full) return std::nullopt;
    Handle handle{CreateFileW(full->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (handle.value == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle.value, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length);
    }
    return std::filesystem::path(path_from_final_path_name(std::move(buffer)));
}

std::optional<std::filesystem::path> resolve_through_existing_ancestor(const std::filesystem::path& path) {
    // The shorter paths that cutting plain names off the end gives, longest
    // first, and the name each cut saves ("." and a trailing separator save
    // none: they name the folder before them). Cutting stops at ".." and at the
    // root. Which of them resolve is monotone (a path resolves only through
    // its ancestors), so a binary search finds the longest that does.
    const std::wstring& text = path.native();
    const std::size_t root = root_length(text);
    std::vector<std::size_t> lengths = {text.size()};
    std::vector<std::wstring_view> saved;  // saved[i]: the name cut between lengths[i] and lengths[i + 1]
    for (std::size_t end = text.size();;) {
        std::size_t name_end = end;
        while (name_end > root && is_separator(text[name_end - 1])) --name_end;
        std::size_t begin = name_end;
        while (begin > root && !is_separator(text[begin - 1])) --begin;
        if (begin == name_end) break;  // nothing but the root is left
        const std::wstring_view name = std::wstring_view(text).substr(begin, name_end - begin);
        if (name == L"..") break;
        std::size_t parent = begin;
        while (parent > root && is_separator(text[parent - 1])) --parent;
        if (parent == 0) break;
        saved.push_back(name == L"." ? std::wstring_view() : name);
        lengths.push_back(parent);
        end = parent;
    }
    const auto prefix = [&](std::size_t i) { return std::filesystem::path(text.substr(0, lengths[i])); };
    // Most paths exist whole: one question.
    std::size_t low = 0;
    std::size_t high = lengths.size();  // canonical_path(prefix(i)) fails for every i < low, holds for i >= high
    std::optional<std::filesystem::path> found = canonical_path(path);
    if (found) high = 0;
    else low = 1;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (auto canonical = canonical_path(prefix(middle))) {
            found = std::move(canonical);
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (!found) return std::nullopt;  // the last one found is the longest
    // A link that does not resolve is never a missing name: carried over, a
    // later write would follow it to wherever it points.
    if (high > 0 && exists_as_link(prefix(high - 1))) return std::nullopt;
    std::filesystem::path resolved = std::move(*found);
    for (std::size_t i = high; i-- > 0;) {
        if (saved[i].empty()) continue;
        std::wstring joined = resolved.native();
        if (!joined.empty() && !is_separator(joined.back())) joined.push_back(L'\\');
        joined += saved[i];
        resolved = std::filesystem::path(std::move(joined));
    }
    return resolved;
}

std::wstring path_from_final_path_name(std::wstring text) {
    constexpr std::wstring_view device = L"\\\\?\\";
    constexpr std::wstring_view share = L"\\\\?\\UNC\\";
    if (text.rfind(share, 0) == 0) return text.replace(0, share.size(), L"\\\\");
    if (text.rfind(device, 0) == 0) text.erase(0, device.size());
    return text;
}

bool exists_as_link(const std::filesystem::path& path) {
    const auto full = full_path_text(path.native());
    if (!full) return false;
    const DWORD attributes = GetFileAttributesW(full->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto inner = components(path.native());
    const auto outer = components(root.native());
    if (outer.size() > inner.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (!same_component(inner[i], outer[i], i == 0)) return false;
    return true;
}

}  // namespace quenro::platform
