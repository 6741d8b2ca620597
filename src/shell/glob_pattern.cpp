/*
 * Adapts the shared wildcard matcher, which takes the text before the pattern.
 */
#include "shell/glob_pattern.hpp"

#include "common/wildcard.hpp"

namespace quenro::shell {

bool glob_matches(std::string_view pattern, std::string_view text) {
    return wildcard_match<char>(text, pattern, std::nullopt);
}

}  // namespace quenro::shell
