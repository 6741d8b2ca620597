/*
 * Checks the text JsonWriter produces, mostly by parsing JSON with nlohmann::json and writing the
 * held value out again. Compact output is compared with literal texts and indented output with the
 * library's own dump. Very deep nesting and malformed UTF-8 are built directly, since they test
 * the writer's limits rather than its formatting.
 */
#include "common/json_writer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quenro {
namespace {

std::string compact(const nlohmann::json& value) {
    return json_text([&value](JsonWriter& out) { out.value(value); });
}

TEST(JsonWriter, WritesHeldValuesByTheRecordsRules) {
    const struct {
        const char* text;  // parsed, then written
        const char* written;
    } cases[] = {
        {R"({"b": [1, -2, 18446744073709551615], "a": {"y": [], "x": {}}})",
         R"({"a":{"x":{},"y":[]},"b":[1,-2,18446744073709551615]})"},
        // Floating-point values as the answer records write them, whole ones with ".0".
        {"[1.0, 1e16, 0.1, -0.0, 1e-7]", "[1.0,1e16,0.1,-0.0,1e-7]"},
        {R"(["\u0000\n\"\\", "caf\u00e9", null, true])", R"(["\u0000\n\"\\",")" "caf\xC3\xA9" R"(",null,true])"},
        {"{}", "{}"},
        {"7", "7"},
    };
    // The library keeps object members sorted by key, so "b" before "a" in the input comes out as
    // "a" first. The large integer is the highest unsigned 64-bit value and must not turn into a
    // floating-point number.
    for (const auto& c : cases) EXPECT_EQ(compact(nlohmann::json::parse(c.text)), c.written) << c.text;
}

// The channel file was first written in the JSON library's pretty form; but
// for floating-point numbers, which follow the answer records' style, its
// bytes stay the same.
TEST(JsonWriter, IndentedValuesKeepTheFilesPrettyForm) {
    // None of these texts holds a floating-point number, because there the writer and dump may
    // differ.
    const char* texts[] = {
        R"([{"a": 1, "b": [true, null, {}]}, [], [[]], "x\ny", -5])",
        R"({"k": {"nested": [{"deep": {"deeper": []}}]}, "e": {}})",
        R"([])",
        R"("only a string")",
    };
    for (const char* text : texts) {
        const auto value = nlohmann::json::parse(text);
        JsonWriter indented(2);
        indented.value(value);
        EXPECT_EQ(indented.text(), value.dump(2)) << text;
    }
}

TEST(JsonWriter, DeepValuesAreWrittenWithoutRecursing) {
    constexpr int depth = 200'000;
    nlohmann::json deep = nlohmann::json::array();
    nlohmann::json* innermost = &deep;
    // emplace_back returns the new element, so each round goes one level deeper. With the
    // outermost array that makes 200,001 arrays, hence depth + 1 brackets on each side.
    for (int i = 0; i < depth; ++i) innermost = &innermost->emplace_back(nlohmann::json::array());
    EXPECT_EQ(compact(deep), std::string(depth + 1, '[') + std::string(depth + 1, ']'));
}

// One replacement can stand for a sequence cut short, as for the lone C3, while the three bytes of
// the surrogate give one each. Valid characters, including a replacement character already
// present, pass unchanged.
TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string written;  // between the quotes
    } cases[] = {
        {"a\xFF" "b", "a" + replacement + "b"},
        {"cut \xC3", "cut " + replacement},
        {"\xED\xA0\x80", replacement + replacement + replacement},  // an encoded surrogate
        {"\xC0\xAF\n", replacement + replacement + "\\n"},           // an overlong "/"
        {replacement + "\xE2\x82\xAC", replacement + "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        // The same text serves as key and as value, so both ways of writing a string are checked.
        const auto written =
            json_text([&c](JsonWriter& out) { out.begin_object().key(c.text).string(c.text).end_object(); });
        EXPECT_EQ(written, "{\"" + c.written + "\":\"" + c.written + "\"}");
        EXPECT_TRUE(nlohmann::json::accept(written));
    }
}

}  // namespace
}  // namespace quenro
