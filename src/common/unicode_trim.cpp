/*
 * Trims by decoding from the front and noting where the last character that is not white space
 * ended, so a cut never splits a multi-byte character. An invalid sequence decodes to U+FFFD,
 * which is not white space, and is therefore kept.
 */
#include "common/unicode_trim.hpp"

#include "common/utf8.hpp"

namespace quenro {

bool is_unicode_white_space(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_unicode_whitespace(std::string_view text) {
    std::size_t pos = 0;
    // These starting values mean nothing was found yet, so blank or empty text ends with begin >=
    // end. For " a " they become 1 and 2.
    std::size_t begin = text.size();
    std::size_t end = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8_at(text, pos);
        if (!is_unicode_white_space(c)) {
            if (begin == text.size()) begin = start;
            end = pos;
        }
    }
    if (begin >= end) return text.substr(0, 0);
    return text.substr(begin, end - begin);
}

std::string_view trim_trailing_unicode_whitespace(std::string_view text) {
    std::size_t pos = 0;
    std::size_t end = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8_at(text, pos);
        if (!is_unicode_white_space(c)) end = pos;
    }
    return text.substr(0, end);
}

}  // namespace quenro
