#pragma once
// White space as Unicode's White_Space property defines it: the ASCII controls
// 9 to 13, the blank, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F and U+3000. Agents paste paths and Base64 with all kinds of
// blanks around them; ASCII-only trimming would leave some of them in.

#include <string_view>

namespace quenro {

bool is_unicode_white_space(char32_t code_point);

// The text without White_Space characters at either end (a view into `text`).
std::string_view trim_unicode_whitespace(std::string_view text);

// The text without White_Space characters at its end.
std::string_view trim_trailing_unicode_whitespace(std::string_view text);

}  // namespace quenro
