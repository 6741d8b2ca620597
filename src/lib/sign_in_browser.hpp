#pragma once
// Opening the sign-in page in the user's default browser.

#include <string>

#include "common/result.hpp"

namespace quenro {

// linux: `xdg-open` from PATH, started without a shell, the address as its one
// argument; windows: the shell's open verb. Answers once the opener started.
Result<void> open_in_default_browser(const std::string& address);

}  // namespace quenro
