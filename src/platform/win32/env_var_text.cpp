/*
 * Reads one environment variable as UTF-8, growing the buffer until the value fits; a variable set
 * to nothing gives an empty string, an unset one none.
 */
#include "platform/env_var_text.hpp"

#include <windows.h>

#include "common/utf8.hpp"

namespace quenro::platform {

std::optional<std::string> env_var_text(std::string_view name) {
    // The process environment block, which SetEnvironmentVariableW changes and children inherit.
    const std::wstring wide_name = utf8_to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        // An empty value also returns 0, so a stale error code must not be left to look like "not
        // found".
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return wide_to_utf8(value);
        }
        // Here the length includes the terminator: a 300-character value asks for 301, and the
        // next call returns 300.
        value.resize(length);
    }
}

}  // namespace quenro::platform
