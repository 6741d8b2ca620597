#include "platform/home.hpp"

#include <windows.h>

#include <string>

namespace quenro::platform {

std::optional<std::filesystem::path> home_directory() {
    // The process environment block, not the C runtime's copy: it is what
    // SetEnvironmentVariableW changes and what child processes inherit.
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::nullopt;  // unset, or set and empty
        if (length < value.size()) {
            value.resize(length);
            return std::filesystem::path(value);
        }
        value.resize(length);
    }
}

}  // namespace quenro::platform
