#pragma once
// Bytes from the operating system's cryptographically secure generator, for
// secrets such as the control API's bearer token.

#include <cstddef>
#include <span>

#include "common/result.hpp"

namespace quenro::platform {

// Fills `out` completely or fails with the system's text; never a partial fill.
Result<void> secure_random_bytes(std::span<unsigned char> out);

}  // namespace quenro::platform
