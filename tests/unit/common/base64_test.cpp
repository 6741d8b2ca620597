/*
 * Checks the base64 encoder and decoder against each other and against fixed texts. Known pairs
 * pin the alphabet and padding in both directions, random bytes cover longer inputs, and malformed
 * texts must be refused with an exact error message.
 */
#include "common/base64.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quenro {
namespace {

TEST(Base64Test, EncodesWithPadding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64_encode(bytes), text);
        const auto decoded = base64_decode(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error();
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64Test, RoundTripsEveryTailLength) {
    // The fixed seed makes each run use the same bytes. The sizes leave 1, 2, 0 and 2 bytes after
    // the last full group of three.
    std::mt19937 random(7);
    for (std::size_t size : {1000u, 1001u, 1002u, 65537u}) {
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(random());
        const auto decoded = base64_decode(base64_encode(bytes));
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(*decoded, bytes);
    }
}

// Symbols are reported as decimal byte values with offsets from zero. A last symbol is invalid
// when its unused bits are not zero: in "Zh==" the h stands for 33, binary 100001, but one byte
// needs only its top two bits, so the low four must be zero.
TEST(Base64Test, StrictDecodingNamesTheFault) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zm9vYg", "Invalid padding"},
        {"Zm9vYg=", "Invalid padding"},
        {"Zm8", "Invalid padding"},
        {"Zm9vY", "Invalid input length: 5"},
        {"Z", "Invalid input length: 1"},
        {"Zm9vYg==\n", "Invalid symbol 10, offset 8."},
        {"Zm9v\nYg==", "Invalid symbol 10, offset 4."},
        {"Zm-v", "Invalid symbol 45, offset 2."},
        {"=Zm9", "Invalid symbol 61, offset 0."},
        {"Zg=g", "Invalid symbol 61, offset 2."},
        {"Zm9v====", "Invalid symbol 61, offset 4."},
        {"Zm==Zm9v", "Invalid symbol 61, offset 2."},
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {" Zm8=", "Invalid symbol 32, offset 0."},
    };
    for (const auto& [text, fault] : cases) {
        const auto decoded = base64_decode(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_EQ(decoded.error(), fault) << text;
    }
}

}  // namespace
}  // namespace quenro
