#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/unicode_lower.hpp"
#include "common/unicode_trim.hpp"

namespace quenro {
namespace {

TEST(UnicodeTrimTest, TrimsWhiteSpaceByTheUnicodeProperty) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  a b  ", "a b"},
        {"\t\n\v\f\r x \r\n", "x"},
        {"\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000x\u3000", "x"},
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero width space is not White_Space
        {"\u00A0", ""},
        {"", ""},
        {"\xff x", "\xff x"},  // invalid bytes are not white space
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(trim_unicode_whitespace(input), expected) << input;
}

TEST(UnicodeLowerTest, FullMappingBeyondAscii) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABC.Txt", "abc.txt"},
        {"\u00C4RGER", "\u00E4rger"},
        {"\u0130", "i\u0307"},          // one code point becomes two
        {"\u212A", "k"},                // KELVIN SIGN
        {"\u0400\u042F", "\u0450\u044F"},
        {"\u0100\u0101\u0102", "\u0101\u0101\u0103"},
        {"\U00010400", "\U00010428"},   // DESERET, outside the basic plane
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
        {"\u03A3\u039F", "\u03C3\u03BF"},
        {"\u039F\u03A3' x", "\u03BF\u03C2' x"},
        {"\u03A3", "\u03C3"},
        {"\xff", "\uFFFD"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(unicode_lower(input), expected) << input;
}

}  // namespace
}  // namespace quenro
