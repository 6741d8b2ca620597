#pragma once
#include <string>

#include "common/result.hpp"
#include "lib/sign_in_listener.hpp"

namespace quenro {

// Signs the user in through the system browser with a loopback callback: one
// thread per sign-in runs the listener and sends its result back over a
// one-shot channel. Blocks the calling task until that result arrives (the
// command table runs it on the runtime's pool for blocking work).
Result<std::string> oauth_login(const std::string& server, const std::string& provider,
                                const SignInSetup& setup = {});

}  // namespace quenro
