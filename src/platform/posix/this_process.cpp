/*
 * Reads facts about the running process: its environment variables, limited to valid UTF-8, and
 * its id.
 */
#include "platform/this_process.hpp"

#include <unistd.h>

#include <cstdlib>

#include "common/utf8.hpp"

namespace quenro::platform {

std::optional<std::string> unicode_env_var(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    // Unset and badly encoded variables give the same empty answer.
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

std::uint32_t this_process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace quenro::platform
