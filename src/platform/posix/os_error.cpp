#include "common/os_error.hpp"

#include <cerrno>
#include <cstring>

namespace quenro {

std::string os_error_text(int code) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

int last_os_error_code() { return errno; }

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace quenro
