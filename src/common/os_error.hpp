#pragma once
// The one way a system error becomes text: the system's own message without
// trailing white space, then " (os error N)". Every host tool uses it so the
// front end and the agents see one convention.

#include <string>

namespace quenro {

// The text for a system error code (errno on linux, GetLastError/WSA codes on windows).
std::string os_error_text(int code);

// The text for the calling thread's last system error.
std::string last_os_error_text();

// The last system error code of the calling thread.
int last_os_error_code();

}  // namespace quenro
