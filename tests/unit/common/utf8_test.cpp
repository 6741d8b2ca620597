/*
 * Checks that lossy decoding puts one U+FFFD in place of each ill-formed piece and leaves
 * well-formed text alone. One table drives both functions: a text counts as valid exactly when
 * utf8_lossy returns it unchanged.
 */
#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace quenro {
namespace {

struct LossyCase {
    const char* name;
    std::string input;
    std::string expected;
};

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
    const LossyCase cases[] = {
        {"ascii", "plain text", "plain text"},
        {"valid multibyte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\xA5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\xA5"},
        {"lone continuation", "a\x80" "b", "a" + kFffd + "b"},
        {"truncated at end", "ab\xE2\x82", "ab" + kFffd},
        {"truncated then ascii", "\xE2\x82" "x", kFffd + "x"},
        {"overlong two byte", "\xC0\xAF", kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"invalid lead byte", "\xFF", kFffd},
        {"embedded nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.name;
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.name;
    }
}

TEST(Utf8Lossy, FindsABadByteAfterLongAsciiRuns) {
    std::string text(1000, 'a');
    // \xC3 opens a two-byte sequence, but an 'a' follows, so this one byte is replaced by the
    // three of U+FFFD: 1000 - 1 + 3 = 1002.
    text[777] = '\xC3';
    EXPECT_FALSE(is_valid_utf8(text));
    EXPECT_EQ(utf8_lossy(text).size(), 1000u + 2u);
}

}  // namespace
}  // namespace quenro
