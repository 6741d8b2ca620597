#pragma once
// UTF-8 helpers shared by every part that turns outside bytes into text.
// Invalid sequences become U+FFFD, one per maximal invalid subpart, which is
// the replacement practice the Unicode standard recommends.

#include <string>
#include <string_view>

namespace quenro {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, each invalid subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// Decodes one code point at `pos`; on a well-formed sequence answers it and
// advances `pos`; otherwise answers U+FFFD and advances past the maximal invalid subpart.
char32_t decode_utf8_at(std::string_view bytes, std::size_t& pos);

#ifdef _WIN32
// UTF-16 from the system to UTF-8; unpaired surrogates become U+FFFD.
std::string wide_to_utf8(std::wstring_view wide);
// UTF-8 to UTF-16 for system calls; invalid input bytes become U+FFFD.
std::wstring utf8_to_wide(std::string_view text);
#endif

}  // namespace quenro
