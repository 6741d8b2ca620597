#pragma once
#include <string>

#include "common/result.hpp"

namespace quenro {

// Signs the user in through the system browser with a loopback callback.
// Blocks the calling task until the callback arrives or the sign-in ends.
Result<std::string> oauth_login(const std::string& server, const std::string& provider);

}  // namespace quenro
