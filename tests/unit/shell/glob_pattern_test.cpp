/*
 * Checks that a pattern has to cover the whole text, with a star matching any run, even an empty
 * one, and other characters matching only themselves, case included.
 */
#include "shell/glob_pattern.hpp"

#include <gtest/gtest.h>

namespace quenro::shell {
namespace {

TEST(GlobPattern, StarStandsForAnyRunEverythingElseForItself) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "mai", false},
        {"main", "Main", false},
        {"*", "", true},
        {"*", "anything", true},
        {"ma*n", "main", true},
        {"a*b*c", "axxbyybc", true},
        {"a*b*c", "axxbyyb", false},
        {"https://*", "https://example.com/a", true},
        {"https://*", "http://example.com", false},
        {"mailto:*", "mailto:", true},
        {"**x", "abx", true},
    };
    for (const auto& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(GlobPattern, StaysLinearOnAdversarialPatterns) {
    // The text holds no "b", so no placement of the stars can match, and a matcher that tried them
    // all would seem to hang.
    const std::string text(20'000, 'a');
    EXPECT_FALSE(glob_matches("*a*a*a*a*a*a*a*a*b", text));
}

}  // namespace
}  // namespace quenro::shell
