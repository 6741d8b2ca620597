/*
 * Lower-cases UTF-8 text by decoding it into code points, mapping each through the tables, and,
 * for the string version, encoding the result again. Text that is pure ASCII skips both the
 * decoding and the tables. Capital sigma is kept out of the tables' path because its form depends
 * on its neighbours; that rule looks backwards and forwards, so the whole text is decoded before
 * the first code point is mapped.
 */
#include "common/unicode_lower.hpp"

#include <algorithm>

#include "common/unicode_lower_table.hpp"
#include "common/utf8.hpp"

namespace quenro {

namespace {

using namespace unicode_tables;

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// upper_bound finds the first range that starts after c, so only the range before it can hold c.
// The ranges must be sorted and must not overlap; the test against the start covers a c below the
// first range, where there is nothing before it.
bool in_ranges(const CodePointRange* ranges, std::size_t size, char32_t c) {
    const CodePointRange* end = ranges + size;
    const CodePointRange* it =
        std::upper_bound(ranges, end, c, [](char32_t v, const CodePointRange& r) { return v < r.first; });
    return it != ranges && c <= (it - 1)->last;
}

bool is_case_ignorable(char32_t c) { return in_ranges(case_ignorable_ranges, case_ignorable_ranges_size, c); }
bool is_cased(char32_t c) { return in_ranges(cased_ranges, cased_ranges_size, c); }

// Appends the lower-case form of one code point (sigma handled by the caller).
void append_lower(char32_t c, std::u32string& out) {
    if (c < 0x80) {
        out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return;
    }
    const LowerSpecial* specials_end = lower_specials + lower_specials_size;
    const LowerSpecial* special = std::find_if(lower_specials, specials_end,
                                               [c](const LowerSpecial& s) { return s.code_point == c; });
    if (special != specials_end) {
        for (char32_t l : special->lower)
            if (l != 0) out.push_back(l);
        return;
    }
    const LowerRun* runs_end = lower_runs + lower_runs_size;
    const LowerRun* it =
        std::upper_bound(lower_runs, runs_end, c, [](char32_t v, const LowerRun& r) { return v < r.first; });
    if (it != lower_runs) {
        const LowerRun& run = *(it - 1);
        // A run with first 0x100 and stride 2 maps 0x102, but 0x101 leaves remainder 1 and is
        // passed on unchanged.
        if (c <= run.last && (c - run.first) % run.stride == 0) {
            out.push_back(static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta));
            return;
        }
    }
    out.push_back(c);
}

// Capital sigma at `i` is final when a cased letter comes before it and none
// after it, case-ignorable characters (apostrophes, marks) skipped both ways.
bool is_final_sigma(const std::u32string& text, std::size_t i) {
    std::size_t j = i;
    while (j > 0 && is_case_ignorable(text[j - 1])) --j;
    // A sigma with no cased letter before it, such as one standing alone, keeps the ordinary small
    // form.
    if (j == 0 || !is_cased(text[j - 1])) return false;
    std::size_t k = i + 1;
    while (k < text.size() && is_case_ignorable(text[k])) ++k;
    return k == text.size() || !is_cased(text[k]);
}

}  // namespace

void unicode_lower_code_points(std::string_view text, std::u32string& out) {
    out.clear();
    bool ascii = true;
    for (char ch : text) ascii &= static_cast<unsigned char>(ch) < 0x80;
    if (ascii) {
        for (char ch : text) out.push_back(static_cast<char32_t>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
        return;
    }
    std::u32string decoded;
    decoded.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) decoded.push_back(decode_utf8_at(text, pos));
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == kCapitalSigma)
            out.push_back(is_final_sigma(decoded, i) ? kFinalSigma : kSmallSigma);
        else
            append_lower(decoded[i], out);
    }
}

std::string unicode_lower(std::string_view text) {
    std::u32string lowered;
    unicode_lower_code_points(text, lowered);
    std::string out;
    // Only a first guess: U+0130 takes two bytes, its lower-case form three.
    out.reserve(text.size());
    for (char32_t c : lowered) append_utf8(out, c);
    return out;
}

}  // namespace quenro
