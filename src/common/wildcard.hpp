#pragma once
// The one wildcard matcher: "*" stands for any run of characters (the empty
// one too), `any_one` (when given) for exactly one, everything else for
// itself; the whole text must match the whole pattern. Greedy, with a single
// backtrack point at the last "*" seen, so it stays linear in practice and is
// never exponential, whatever the pattern. Used on code points (file names,
// already lower-cased by the caller) and on bytes (capability patterns).

#include <optional>
#include <string_view>

namespace quenro {

template <class Char>
bool wildcard_match(std::basic_string_view<Char> text, std::basic_string_view<Char> pattern,
                    std::optional<Char> any_one) {
    constexpr auto none = std::basic_string_view<Char>::npos;
    std::size_t t = 0, p = 0, star = none, resume = 0;
    while (t < text.size()) {
        // A character equal to the text's is taken as itself first, even a
        // "*" (so "*" does not match a text that begins "*x"): the file
        // search's matcher as agents know it.
        if (p < pattern.size() && (pattern[p] == text[t] || (any_one && pattern[p] == *any_one))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == Char('*')) {
            star = p++;
            resume = t;
        } else if (star != none) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*')) ++p;
    return p == pattern.size();
}

}  // namespace quenro
