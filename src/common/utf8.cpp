/*
 * Validation, decoding and lossy copying all rest on one function that measures the sequence at a
 * position and tells whether it is well-formed; they differ only in what they do with its answer.
 * That length is at least 1 even for invalid input, so the loops that add it to their position
 * come to an end. The Windows conversions pair surrogates themselves and use the same decoder and
 * encoder for the UTF-8 side.
 */
#include "common/utf8.hpp"

namespace quenro {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at `pos`, or the length of the
// maximal invalid subpart (at least 1) with `valid` false.
std::size_t sequence_length(std::string_view s, std::size_t pos, bool& valid, char32_t& cp) {
    // The caller must ensure pos < s.size(); an empty rest has no lead byte to read.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    valid = false;
    if (b0 < 0x80) {
        valid = true;
        cp = b0;
        return 1;
    }
    std::size_t need;
    // These bounds apply to the second byte only, where some lead bytes allow less than the full
    // continuation range.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // E0 with a second byte below A0 would be an overlong form of a value under 0x800; ED with
        // one above 9F would be a surrogate.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        // F0 with a second byte below 90 would be an overlong form of a value under 0x10000; F4
        // with one above 8F would pass U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (pos + i >= s.size()) return i;
        const auto b = static_cast<unsigned char>(s[pos + i]);
        const unsigned char min = (i == 1) ? lo : 0x80;
        const unsigned char max = (i == 1) ? hi : 0xBF;
        // The offending byte is not counted, so decoding starts again at it: E2 82 41 answers 2,
        // and 41 is then read as "A".
        if (b < min || b > max) return i;
        // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    valid = true;
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // ASCII runs are the common case; skip them eight at a time.
        while (pos + 8 <= bytes.size()) {
            bool ascii = true;
            for (int k = 0; k < 8; ++k) ascii &= static_cast<unsigned char>(bytes[pos + k]) < 0x80;
            // The position stays at the start of this block; one sequence is checked below, then
            // the skipping is tried again from there.
            if (!ascii) break;
            pos += 8;
        }
        if (pos >= bytes.size()) break;
        bool valid;
        char32_t cp;
        pos += sequence_length(bytes, pos, valid, cp);
        if (!valid) return false;
    }
    return true;
}

char32_t decode_utf8_at(std::string_view bytes, std::size_t& pos) {
    bool valid;
    char32_t cp = 0;
    pos += sequence_length(bytes, pos, valid, cp);
    return valid ? cp : kReplacement;
}

// Encodes cp as given, without a range check, so keeping surrogates and values above U+10FFFF out
// is up to the caller.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        bool valid;
        char32_t cp;
        pos += sequence_length(bytes, pos, valid, cp);
        if (valid)
            out.append(bytes.substr(start, pos - start));
        else
            append_utf8(out, kReplacement);
    }
    return out;
}

#ifdef _WIN32
std::string wide_to_utf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            char32_t d = static_cast<char16_t>(wide[i + 1]);
            if (d >= 0xDC00 && d <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    }
    return out;
}

std::wstring utf8_to_wide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = decode_utf8_at(text, pos);
        if (cp >= 0x10000) {
            // The reverse of the pairing above: U+1F600 leaves 0xF600, whose upper bits give D83D
            // and lower ten bits DE00.
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
    }
    return out;
}
#endif

}  // namespace quenro
