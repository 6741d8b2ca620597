/*
 * Pins down how the channel configuration is read from JSON text, loaded from a file and written
 * back. The parser takes an object or a positional array, and its tests are tables of texts with
 * the expected fields or a part of the expected error. The loader adds a third outcome to success
 * and failure: a missing file is a success that holds no configuration. The last test feeds the
 * writer's text back to the parser, so the two formats must stay in step.
 */
#include <gtest/gtest.h>

#include "control/channel/channel_config.hpp"
#include "unit/control/bridge_test_support.hpp"

namespace quenro {
namespace {

struct AcceptedCase {
    const char* name;
    std::string text;
    // Compared with dump(), so the expected text needs sorted keys and no blanks.
    std::optional<std::string> fields;  // the expected heartbeat_fields as compact JSON; none: none
};

// Strictness applies to the known keys only: an unknown key may even appear twice. Inside
// heartbeat_fields a repeated key keeps its last value, so "k":1 followed by "k":false gives
// false. Numbers keep their kind: 18446744073709551615, the largest unsigned 64-bit value,
// survives exactly, while -0 becomes 0. A null in heartbeat_fields means the same as leaving it
// out.
TEST(ChannelConfigTest, AcceptedForms) {
    const AcceptedCase cases[] = {
        {"three keys", R"({"server_url":"https://s/","user_token":"u","target_asset_id":"a"})", std::nullopt},
        {"unknown key ignored", R"({"server_url":"https://s/","extra":[1,{"x":2}],"user_token":"u","target_asset_id":"a"})",
         std::nullopt},
        {"unknown key twice", R"({"x":1,"x":2,"server_url":"https://s/","user_token":"u","target_asset_id":"a"})",
         std::nullopt},
        {"fields null", R"({"server_url":"https://s/","user_token":"u","target_asset_id":"a","heartbeat_fields":null})",
         std::nullopt},
        {"fields a number", R"({"server_url":"https://s/","user_token":"u","target_asset_id":"a","heartbeat_fields":5})",
         "5"},
        {"fields an object", R"({"heartbeat_fields":{"b":1,"a":[true]},"server_url":"https://s/","user_token":"u","target_asset_id":"a"})",
         R"({"a":[true],"b":1})"},
        {"fields of every kind",
         R"({"server_url":"https://s/","user_token":"u","target_asset_id":"a","heartbeat_fields":)"
         R"({"n":[-1,-0,1.5,18446744073709551615],"s":"\n","t":{"k":1,"k":false},"z":null}})",
         R"({"n":[-1,0,1.5,18446744073709551615],"s":"\n","t":{"k":false},"z":null})"},
        {"array of three", R"(["https://s/","u","a"])", std::nullopt},
        {"array of four", R"(["https://s/","u","a",{"k":"v"}])", R"({"k":"v"})"},
        {"array of four, null last", R"(["https://s/","u","a",null])", std::nullopt},
        {"white space around", " \t\r\n[\"https://s/\",\"u\",\"a\"] \n", std::nullopt},
    };
    for (const auto& c : cases) {
        auto config = channel_config_from_json(c.text);
        // ASSERT, not EXPECT, because the lines below dereference the result.
        ASSERT_TRUE(config) << c.name << ": " << config.error();
        EXPECT_EQ(config->server_url, "https://s/") << c.name;
        EXPECT_EQ(config->target_asset_id, "a") << c.name;
        // EXPECT_TRUE on the comparison prints only the expression when it fails, not the token's
        // value.
        EXPECT_TRUE(config->user_token == "u") << c.name;
        // Has to hold before the fields are dereferenced; it also catches fields that appear where
        // none are expected.
        ASSERT_EQ(config->heartbeat_fields.has_value(), c.fields.has_value()) << c.name;
        if (c.fields) {
            EXPECT_EQ(config->heartbeat_fields->dump(), *c.fields) << c.name;
        }
    }
}

// error_part is searched for within the message, so the wording around it may change without
// breaking a case.
struct RefusedCase {
    const char* name;
    std::string text;
    std::string error_part;
};

// With several keys missing, the message names server_url first, as the empty object shows. Arrays
// of three or four elements are accepted elsewhere, yet the message for shorter ones speaks of 4,
// and a fifth element is refused by its count. A syntax error covers text after the value and a
// leading byte order mark too.
TEST(ChannelConfigTest, RefusedFormsNameTheirReason) {
    const RefusedCase cases[] = {
        {"without user_token", R"({"server_url":"s","target_asset_id":"a"})", "missing field `user_token`"},
        {"empty object", R"({})", "missing field `server_url`"},
        {"without target", R"({"server_url":"s","user_token":"u"})", "missing field `target_asset_id`"},
        {"server_url twice", R"({"server_url":"s","server_url":"t","user_token":"u","target_asset_id":"a"})",
         "duplicate field `server_url`"},
        {"fields twice", R"({"heartbeat_fields":1,"server_url":"s","user_token":"u","target_asset_id":"a","heartbeat_fields":2})",
         "duplicate field `heartbeat_fields`"},
        {"server_url a number", R"({"server_url":5,"user_token":"u","target_asset_id":"a"})", "invalid type: integer `5`"},
        {"array of two", R"(["s","u"])", "expected struct ChannelConfig with 4 elements"},
        {"empty array", R"([])", "expected struct ChannelConfig with 4 elements"},
        {"array of five", R"(["s","u","a",null,1])", "invalid length 5"},
        {"array with a number", R"(["s",1,"a"])", "invalid type: integer `1`"},
        {"a string", R"("s")", "expected struct ChannelConfig"},
        {"a number", R"(12)", "expected struct ChannelConfig"},
        {"null", R"(null)", "expected struct ChannelConfig"},
        {"trailing characters", R"(["s","u","a"] x)", "syntax error"},
        {"not json", "server_url=s", "syntax error"},
        {"cut short", R"({"server_url":"s")", "syntax error"},
        {"byte order mark first", "\xEF\xBB\xBF[\"s\",\"u\",\"a\"]", "syntax error"},
    };
    // Deep enough to exhaust the stack of whatever writes it back recursively.
    const std::string deep_fields = std::string(100'000, '[') + std::string(100'000, ']');
    // The raw string leaves the object open; the brace appended after the nested arrays closes it.
    const std::string deep = R"({"server_url":"s","user_token":"u","target_asset_id":"a","heartbeat_fields":)" +
                             deep_fields + "}";
    const std::string deep_array = R"(["s","u","a",)" + deep_fields + "]";
    // The text is well-formed JSON, so the refusal must come from the depth limit and not from a
    // syntax error. Both the object and the array form have to apply that limit.
    const RefusedCase deep_cases[] = {
        {"fields nested 100,000 deep", deep.c_str(), "heartbeat_fields nested deeper than 100 levels"},
        {"array form nested 100,000 deep", deep_array.c_str(), "heartbeat_fields nested deeper than 100 levels"},
    };
    // Copies both tables into one list, so the deep cases pass through the same checks as the
    // others.
    std::vector<RefusedCase> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(deep_cases), std::end(deep_cases));
    for (const auto& c : all) {
        auto config = channel_config_from_json(c.text);
        ASSERT_FALSE(config) << c.name;
        EXPECT_NE(config.error().find(c.error_part), std::string::npos) << c.name << ": " << config.error();
    }
}

// Two layers are checked: the outer result tells whether loading failed, the inner optional
// whether there was a file. A caller can then skip a missing file quietly and still report a
// broken one.
TEST(ChannelConfigTest, LoadTellsMissingFromUnreadable) {
    testing_support::TempDir dir;
    auto missing = load_channel_config(dir.path() / "control.channel.json");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
    // A missing parent folder counts as a missing file, not as an error.
    auto missing_folder = load_channel_config(dir.path() / "no" / "control.channel.json");
    ASSERT_TRUE(missing_folder);
    EXPECT_FALSE(missing_folder->has_value());

    auto path = dir.path() / "control.channel.json";
    {
        // The inner scope closes the stream, so the bytes are on disk before the file is loaded.
        std::ofstream out(path, std::ios::binary);
        // The byte 0xFF can never occur in UTF-8. The JSON around it is well-formed, so only the
        // encoding check can refuse this file.
        out << "{\"server_url\":\"s\xFF\",\"user_token\":\"u\",\"target_asset_id\":\"a\"}";
    }
    auto not_utf8 = load_channel_config(path);
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error(), "stream did not contain valid UTF-8");

    // A folder exists but cannot be read as a file, which gives a system error on each platform.
    // The number differs between systems, so only the text before it is compared.
    auto folder = dir.path() / "folder";
    std::filesystem::create_directories(folder);
    auto unreadable = load_channel_config(folder);
    ASSERT_FALSE(unreadable);
    EXPECT_NE(unreadable.error().find("(os error "), std::string::npos) << unreadable.error();
}

// Exact bytes are compared: two blanks per level, keys in alphabetical order instead of the
// initializer's order, and no line break after the last brace. Absent fields are written as null,
// which the parser reads back as absent.
TEST(ChannelConfigTest, WrittenFormIsSortedPrettyAndEndsWithTheBrace) {
    ChannelConfig none{"https://s/", "u-tok", "asset", std::nullopt};
    EXPECT_TRUE(channel_config_text(none) ==
                "{\n"
                "  \"heartbeat_fields\": null,\n"
                "  \"server_url\": \"https://s/\",\n"
                "  \"target_asset_id\": \"asset\",\n"
                "  \"user_token\": \"u-tok\"\n"
                "}");
    ChannelConfig nested{"s", "u", "a", nlohmann::json::parse(R"({"z":{"y":[],"x":{}},"caf\u00e9":[1,"\n"]})")};
    EXPECT_TRUE(channel_config_text(nested) ==
                "{\n"
                "  \"heartbeat_fields\": {\n"
                "    \"caf\xC3\xA9\": [\n"
                "      1,\n"
                "      \"\\n\"\n"
                "    ],\n"
                "    \"z\": {\n"
                "      \"x\": {},\n"
                "      \"y\": []\n"
                "    }\n"
                "  },\n"
                "  \"server_url\": \"s\",\n"
                "  \"target_asset_id\": \"a\",\n"
                "  \"user_token\": \"u\"\n"
                "}");
    // What is written reads back as the same configuration.
    auto back = channel_config_from_json(channel_config_text(nested));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->heartbeat_fields, nested.heartbeat_fields);
}

}  // namespace
}  // namespace quenro
