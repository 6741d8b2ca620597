/*
 * Checks how a heartbeat body is put together: host name and uptime come from the output of
 * commands, and configured fields are laid over them. The text helpers behind it are tested
 * directly with fixed input, the payload by running real commands or naming a program that does
 * not exist. Throughout, a value that cannot be determined becomes an empty string or 0, so a body
 * can still be built.
 */
#include <gtest/gtest.h>

#include "control/channel/heartbeat.hpp"
#include "unit/control/channel_test_support.hpp"

namespace quenro {
namespace {

struct UptimeCase {
    const char* name;
    std::string output;
    // No value stands for a clock set before 1970.
    std::optional<std::uint64_t> now;
    std::uint64_t expected;
};

// Uptime is now minus the seconds after the marker: 1700000600 - 1700000000 = 600. A boot time one
// second ahead must give 0, since an unsigned subtraction would wrap to a huge number. In "sec = x
// usec = 5" the marker also occurs inside "usec = 5", but the first occurrence decides: the answer
// is 0, not 700 - 5 = 695.
TEST(ChannelHeartbeatTest, UptimeFromBootTimeOutput) {
    const std::uint64_t boot = 1700000000;
    const UptimeCase cases[] = {
        {"usual output", "{ sec = 1700000000, usec = 123456 } Tue Nov 14 22:13:20 2023\n", boot + 600, 600},
        {"no marker", "kern.boottime: unknown\n", boot + 600, 0},
        {"empty output", "", boot + 600, 0},
        {"boot time in the future", "{ sec = 1700000601, usec = 0 }", boot + 600, 0},
        {"boot time zero", "{ sec = 0, usec = 5 }", boot + 600, 0},
        {"clock before 1970", "{ sec = 1700000000, usec = 0 }", std::nullopt, 0},
        {"no digits after the marker", "{ sec = , usec = 12 }", boot, 0},
        {"digits run up to a letter", "sec = 100abc", 700, 600},
        {"white space of any kind", "sec =\t\n\xC2\xA0" "100,", 700, 600},
        {"overflow", "sec = 99999999999999999999999", boot, 0},
        {"only the first piece counts", "sec = x usec = 5", 700, 0},
        {"marker without a blank", "sec=100", 700, 0},
        {"same as now", "sec = 700", 700, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(uptime_from_boot_time_output(c.output, c.now), c.expected) << c.name;
}

TEST(ChannelHeartbeatTest, LeadingDigits) {
    EXPECT_EQ(leading_digits("123abc"), "123");
    EXPECT_EQ(leading_digits("abc"), "");
    EXPECT_EQ(leading_digits(""), "");
    EXPECT_EQ(leading_digits("007 "), "007");
    EXPECT_EQ(leading_digits("\xD9\xA1" "1"), "");  // a non-ASCII digit is no digit
}

TEST(ChannelHeartbeatTest, FieldsOverrideAndMergeInKeyOrder) {
    auto settings = testing_support::quick_settings();
    auto fields = nlohmann::json::parse(R"({"site":"lab","hostname":{"given":"box"}})");
    auto body = heartbeat_payload(fields, settings);
    // The first 45 characters end inside the key "uptime", before its value, which changes from
    // run to run. The configured hostname replaces the command's string completely, even though it
    // is an object.
    EXPECT_EQ(body.dump().substr(0, 45), R"({"hostname":{"given":"box"},"site":"lab","upt)");
    ASSERT_TRUE(body["uptime"].is_number_unsigned());
    EXPECT_GT(body["uptime"].get<std::uint64_t>(), 1000u);

    // Fields that are not an object have no keys to merge, so the body keeps just its two own
    // entries.
    for (const auto& ignored : {nlohmann::json(5), nlohmann::json::array({1, 2}), nlohmann::json("text")}) {
        auto plain = heartbeat_payload(ignored, settings);
        EXPECT_EQ(plain.size(), 2u) << ignored.dump();
        EXPECT_TRUE(plain["hostname"].is_string());
        EXPECT_TRUE(plain.contains("uptime"));
    }
}

// Blanks, tabs and line breaks around the command's output are removed. A program that cannot be
// started costs only its own value: the key stays, with "" or 0.
TEST(ChannelHeartbeatTest, HostNameIsTrimmedAndMissingCommandsGiveEmptyAndZero) {
    HeartbeatSettings settings;
#ifdef _WIN32
    settings.hostname_command = CommandLine{"cmd", {"/C", "echo  my-host  "}};
#else
    settings.hostname_command = CommandLine{"sh", {"-c", "printf ' \\t my-host \\n\\n'"}};
#endif
    settings.boot_time_command = CommandLine{"quenro-no-such-program", {}};
    auto body = heartbeat_payload(std::nullopt, settings);
    EXPECT_EQ(body.dump(), R"({"hostname":"my-host","uptime":0})");

    settings.hostname_command = CommandLine{"quenro-no-such-program", {}};
    EXPECT_EQ(heartbeat_payload(std::nullopt, settings).dump(), R"({"hostname":"","uptime":0})");
}

#ifndef _WIN32
TEST(ChannelHeartbeatTest, HostNameThatIsNotUtf8IsEmpty) {
    HeartbeatSettings settings;
    // printf turns the octal escape \377 into the byte 0xFF, which is not UTF-8. The whole name is
    // dropped, not just that byte; nlohmann's dump() would by default throw on such a string.
    settings.hostname_command = CommandLine{"sh", {"-c", "printf 'ho\\377st'"}};
    settings.boot_time_command = CommandLine{"quenro-no-such-program", {}};
    EXPECT_EQ(heartbeat_payload(std::nullopt, settings)["hostname"], "");
}
#endif

// A code without a standard reason phrase, such as 599, still gets a line with a fixed
// placeholder.
TEST(ChannelHeartbeatTest, StatusLineText) {
    EXPECT_EQ(status_line_text(503), "503 Service Unavailable");
    EXPECT_EQ(status_line_text(404), "404 Not Found");
    EXPECT_EQ(status_line_text(301), "301 Moved Permanently");
    EXPECT_EQ(status_line_text(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace quenro
