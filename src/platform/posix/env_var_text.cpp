/*
 * Reads an environment variable as UTF-8; unset is absent, while set but empty gives empty text.
 */
#include "platform/env_var_text.hpp"

#include <cstdlib>

#include "common/utf8.hpp"

namespace quenro::platform {

std::optional<std::string> env_var_text(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return utf8_lossy(value);
}

}  // namespace quenro::platform
