#pragma once
// File-name wildcards: "?" is one character, "*" any run (the empty one too),
// everything else itself. The whole name must match the whole pattern.

#include <string_view>

namespace quenro {

// Both sides as code points, already lower-cased by the caller. Greedy, with
// a single backtrack point at the last "*" seen: linear in practice and never
// exponential.
bool wildcard_match(std::u32string_view name, std::u32string_view pattern);

}  // namespace quenro
