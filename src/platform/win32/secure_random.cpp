/*
 * Fills a caller's buffer from the system's preferred random generator, or reports the failing
 * status.
 */
#include "platform/secure_random.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <limits>

#include "common/os_error.hpp"

namespace quenro::platform {

Result<void> secure_random_bytes(std::span<unsigned char> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // BCryptGenRandom takes its length as a 32-bit ULONG, so a longer span needs several
        // calls; an empty span succeeds without one.
        ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, std::numeric_limits<ULONG>::max()));
        NTSTATUS status = BCryptGenRandom(nullptr, out.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) return fail("the secure random generator failed (status " + std::to_string(status) + ")");
        done += chunk;
    }
    return {};
}

}  // namespace quenro::platform
