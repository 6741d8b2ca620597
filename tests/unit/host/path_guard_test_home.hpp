#pragma once
// A fresh home directory per test: a temporary folder that the home variable
// (HOME, USERPROFILE on windows) points at for the test's duration. The
// variable's previous value is restored afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "common/display_path.hpp"
#include "platform/path_resolution.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#endif

namespace quenro::testing {

namespace fs = std::filesystem;

#ifdef _WIN32
inline constexpr const char* kHomeVariable = "USERPROFILE";
inline std::optional<std::wstring> get_home_variable() {
    wchar_t buffer[32768];
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(L"USERPROFILE", buffer, 32768);
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring(buffer, n);
}
inline void set_home_variable(const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(L"USERPROFILE", value ? value->c_str() : nullptr);
}
inline std::optional<std::wstring> home_value(const fs::path& p) { return p.native(); }
#else
inline constexpr const char* kHomeVariable = "HOME";
inline std::optional<std::string> get_home_variable() {
    const char* value = std::getenv("HOME");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}
inline void set_home_variable(const std::optional<std::string>& value) {
    if (value)
        ::setenv("HOME", value->c_str(), 1);
    else
        ::unsetenv("HOME");
}
inline std::optional<std::string> home_value(const fs::path& p) { return p.native(); }
#endif

class TempHome {
public:
    TempHome() : saved_(get_home_variable()) {
        std::random_device random;
        const fs::path base = fs::temp_directory_path() / ("quenro-home-" + std::to_string(random()));
        fs::create_directories(base);
        // The canonical spelling, so that resolved paths start with it.
        root_ = platform::canonical_path(base).value_or(base);
        set_home_variable(home_value(root_));
    }
    ~TempHome() {
        set_home_variable(saved_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const fs::path& path() const { return root_; }
    std::string text() const { return display_path(root_); }
    // `relative` uses "/" and is joined onto the home directory.
    fs::path at(const std::string& relative) const { return (root_ / path_from_utf8(relative)).make_preferred(); }
    std::string text_at(const std::string& relative) const { return display_path(at(relative)); }

    fs::path make_dir(const std::string& relative) const {
        const fs::path p = at(relative);
        fs::create_directories(p);
        return p;
    }
    fs::path write(const std::string& relative, const std::string& bytes) const {
        const fs::path p = at(relative);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // Points the home variable at something else for the rest of the test.
    static void set(const std::optional<std::string>& value) {
        if (value)
            set_home_variable(home_value(path_from_utf8(*value)));
        else
            set_home_variable(std::nullopt);
    }

private:
    decltype(get_home_variable()) saved_;
    fs::path root_;
};

// A symbolic link to a folder; false (and nothing made) where the system
// refuses, as Wine and unprivileged windows accounts may.
inline bool try_make_dir_link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error && fs::is_symlink(link);
}

inline bool try_make_file_link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error && fs::is_symlink(link);
}

// A folder's sibling that the walk of a search leaves waiting while it walks
// that folder: one listed before it. File systems that list by a hash of the
// name (ext4) give the same order for the same two names in every folder,
// others the order of making (or its reverse), so the order is found once in
// `scratch` (made and removed here) and then kept for a whole tree.
struct WaitingSibling {
    std::string name;
    bool made_first = true;  // make it before the folder, else after
};

inline WaitingSibling sibling_listed_before(const fs::path& scratch, const std::string& folder) {
    for (int i = 0; i < 32; ++i) {
        for (const bool made_first : {true, false}) {
            const WaitingSibling sibling{"w" + std::to_string(i), made_first};
            fs::create_directories(scratch / (made_first ? sibling.name : folder));
            fs::create_directories(scratch / (made_first ? folder : sibling.name));
            bool before = false;
            for (const auto& entry : fs::directory_iterator(scratch)) {
                const std::string name = entry.path().filename().string();
                if (name == sibling.name || name == folder) {
                    before = name == sibling.name;
                    break;
                }
            }
            fs::remove_all(scratch);
            if (before) return sibling;
        }
    }
    ADD_FAILURE() << "no name is listed before " << folder;
    return {};
}

// Sets a file's last-write time, in seconds since 1970 (negative: before it).
inline bool set_modified(const fs::path& path, std::int64_t unix_seconds) {
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::int64_t ticks = unix_seconds * 10000000LL + 116444736000000000LL;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    const bool ok = SetFileTime(file, nullptr, nullptr, &time) != 0;
    CloseHandle(file);
    return ok;
#else
    const struct timespec times[2] = {{unix_seconds, 0}, {unix_seconds, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
#endif
}

}  // namespace quenro::testing
