/*
 * Takes the home folder from HOME alone, where unset and empty both count as absent.
 */
#include "platform/home.hpp"

#include <cstdlib>

namespace quenro::platform {

std::optional<std::filesystem::path> home_directory() {
    const char* value = std::getenv("HOME");
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace quenro::platform
