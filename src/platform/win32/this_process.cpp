/*
 * Answers questions about the running process: its id, and environment variables as UTF-8, with
 * text that has no valid UTF-8 form treated as not set.
 */
#include "platform/this_process.hpp"

#include <windows.h>

#include "common/utf8.hpp"

namespace quenro::platform {
namespace {

bool is_well_formed_utf16(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> unicode_env_var(std::string_view name) {
    std::wstring wide_name = utf8_to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        // A successful call need not clear the last error, so a stale ERROR_ENVVAR_NOT_FOUND could
        // make an empty value look unset.
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        // Zero is both "not set" and the length of an empty value.
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        // On success the length leaves out the terminator, otherwise it includes it: a
        // 256-character value first gives 257, then 256 in the grown buffer.
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.assign(length, L'\0');  // too small: `length` is the size needed
    }
    if (!is_well_formed_utf16(value)) return std::nullopt;
    return wide_to_utf8(value);
}

std::uint32_t this_process_id() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

}  // namespace quenro::platform
