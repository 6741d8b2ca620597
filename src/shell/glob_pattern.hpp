#pragma once
// The capability set's patterns (window labels, opener addresses): "*" stands
// for any run of characters, everything else for itself, compared byte for byte.

#include <string_view>

namespace quenro::shell {

bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace quenro::shell
