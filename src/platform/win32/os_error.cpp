#include "common/os_error.hpp"

#include <windows.h>

#include "common/utf8.hpp"

namespace quenro {

std::string os_error_text(int code) {
    wchar_t* message = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text;
    if (length != 0 && message != nullptr) {
        text = wide_to_utf8(std::wstring_view(message, length));
        LocalFree(message);
    } else {
        text = "Unknown error";
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

int last_os_error_code() { return static_cast<int>(GetLastError()); }

std::string last_os_error_text() { return os_error_text(last_os_error_code()); }

}  // namespace quenro
