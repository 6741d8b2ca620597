#pragma once
// Test helpers for code that reads the environment afresh: a variable set,
// emptied or removed for one test and restored afterwards. Windows code reads
// the process environment block, so the windows build changes that one.

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "common/utf8.hpp"
#else
#include <cstdlib>
#endif

namespace quenro::testing {

class ScopedEnv {
public:
    // Sets `name` to `value`, or removes it when `value` is absent.
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)), saved_(read(name_)) {
        write(name_, value);
    }
    ~ScopedEnv() { write(name_, saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
#ifdef _WIN32
    static std::optional<std::string> read(const std::string& name) {
        const std::wstring wide = utf8_to_wide(name);
        SetLastError(ERROR_SUCCESS);
        const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
        if (size == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        std::wstring value(size, L'\0');
        value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
        return wide_to_utf8(value);
    }
    static void write(const std::string& name, const std::optional<std::string>& value) {
        const std::wstring wide = utf8_to_wide(name);
        SetEnvironmentVariableW(wide.c_str(), value ? utf8_to_wide(*value).c_str() : nullptr);
    }
#else
    static std::optional<std::string> read(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    }
    static void write(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
#endif

    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace quenro::testing
