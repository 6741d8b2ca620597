#include "platform/secure_random.hpp"

#include <sodium.h>

namespace quenro::platform {

Result<void> secure_random_bytes(std::span<unsigned char> out) {
    // sodium_init is idempotent and thread-safe; it only fails when the
    // system's entropy source cannot be opened.
    if (sodium_init() < 0) return fail("the secure random generator could not be initialised");
    randombytes_buf(out.data(), out.size());
    return {};
}

}  // namespace quenro::platform
