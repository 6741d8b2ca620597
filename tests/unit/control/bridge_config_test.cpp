/*
 * Builds the bridge's configuration from environment variables, which ScopedEnv objects set before
 * each call of bridge_config_from_env. A port text that is not accepted falls back to 47821
 * instead of failing. A token is taken as it stands, unless it is missing or not UTF-8; then a
 * random one takes its place.
 */
#include <gtest/gtest.h>

#include "control/bridge/bridge_config.hpp"
#include "unit/control/bridge_test_support.hpp"

namespace quenro {
namespace {

using testing_support::ScopedEnv;

struct PortCase {
    std::optional<std::string> value;  // none: unset
    std::uint16_t expected;
};

TEST(BridgeConfigTest, PortFromEnvironment) {
    const PortCase cases[] = {
        {"+8080", 8080},   {"08080", 8080},  {"0008080", 8080}, {"65535", 65535}, {"0", 0},
        {"8080 ", 47821},  {" 8080", 47821}, {"-1", 47821},     {"-0", 47821},    {"65536", 47821},
        {"", 47821},       {"+", 47821},     {"++80", 47821},   {"80a", 47821},   {"0x50", 47821},
        {"99999999999999999999", 47821},     {std::nullopt, 47821},
    };
    for (const auto& c : cases) {
        ScopedEnv port("QUENRO_CONTROL_PORT", c.value);
        ScopedEnv token("QUENRO_CONTROL_TOKEN", "t");
        EXPECT_EQ(bridge_config_from_env(std::nullopt).port, c.expected) << (c.value ? *c.value : "(unset)");
    }
}

TEST(BridgeConfigTest, TokenFromEnvironmentIsUsedUnchanged) {
    ScopedEnv port("QUENRO_CONTROL_PORT", std::nullopt);
    // Trimming would lose the outer blank and the tab, and an ASCII-only filter would lose the
    // two-byte letters.
    for (std::string value : {std::string(" spaced token\t"), std::string(""), std::string("\xC3\xA9t\xC3\xA9")}) {
        ScopedEnv token("QUENRO_CONTROL_TOKEN", value);
        EXPECT_TRUE(bridge_config_from_env(std::nullopt).token == value);
    }
}

TEST(BridgeConfigTest, MissingTokenIsFreshRandomHex) {
    ScopedEnv token("QUENRO_CONTROL_TOKEN", std::nullopt);
    auto first = bridge_config_from_env(std::filesystem::path("conn.json"));
    auto second = bridge_config_from_env(std::nullopt);
    EXPECT_EQ(first.connection_file, std::filesystem::path("conn.json"));
    EXPECT_FALSE(second.connection_file.has_value());
    for (const auto* config : {&first, &second}) {
        EXPECT_EQ(config->token.size(), 64u);
        EXPECT_EQ(config->token.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // Compared without printing: a token never reaches test output.
    EXPECT_TRUE(first.token != second.token);
}

#ifndef _WIN32
TEST(BridgeConfigTest, TokenThatIsNotUtf8GivesRandomToken) {
    // \xFF cannot occur in UTF-8. The value is dropped whole and not repaired: with U+FFFD for the
    // bad byte it would be 5 bytes long, not 64.
    ScopedEnv token("QUENRO_CONTROL_TOKEN", std::string("ab\xFF"));
    auto config = bridge_config_from_env(std::nullopt);
    EXPECT_EQ(config.token.size(), 64u);
}
#endif

}  // namespace
}  // namespace quenro
