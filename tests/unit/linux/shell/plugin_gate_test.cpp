/*
 * Checks the rules that decide whether a page may call a plugin command. The page's address must
 * lie under the app origin, the name must have the form "plugin:name|command", and the capability
 * set must list that full name and cover the calling window. plugin_call_refusal answers with a
 * reason when the call is refused and with nothing when it may go ahead, so EXPECT_FALSE on it
 * means "allowed".
 */
#include "shell/gtk/plugin_gate.hpp"

#include <gtest/gtest.h>

namespace quenro::shell::gtk {
namespace {

TEST(PluginGate, AppPageIsExactlyTheAppOrigin) {
    struct Case {
        const char* uri;
        bool app;
    };
    const Case cases[] = {
        {"quenro://app/index.html", true},
        {"quenro://app/world/scene?job=1", true},
        {"quenro://app/", true},
        {"quenro://app", false},  // no path: not a page WebKit would report
        {"quenro://app.evil/index.html", false},
        {"quenro://app:8080/index.html", false},
        {"quenro://apps/index.html", false},
        {"quenro://other/index.html", false},
        {"http://127.0.0.1:8787/quenro://app/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_app_page(c.uri), c.app) << c.uri;
}

TEST(PluginGate, ParsesPluginCommandNames) {
    auto opener = parse_plugin_command("plugin:opener|open_url");
    ASSERT_TRUE(opener);
    EXPECT_EQ(opener->plugin, "opener");
    EXPECT_EQ(opener->command, "open_url");

    // No bar, an empty half on either side of it, or a capital in the prefix gives no command at
    // all.
    for (const char* name : {"host_exec", "plugin:opener", "plugin:|open_url", "plugin:opener|", "Plugin:opener|x"})
        EXPECT_FALSE(parse_plugin_command(name)) << name;
}

TEST(PluginGate, RefusesWhatTheCapabilitySetDoesNotGrant) {
    CapabilitySet set;
    set.window_label_pattern = "main";
    set.allowed_commands = {"plugin:opener|open_url", "plugin:updater|check", "plugin:window|title"};

    EXPECT_FALSE(plugin_call_refusal(set, "plugin:opener|open_url", "main", "quenro://app/index.html"));
    EXPECT_FALSE(plugin_call_refusal(set, "plugin:updater|check", "main", "quenro://app/w/s"));

    auto set_title = plugin_call_refusal(set, "plugin:window|set_title", "main", "quenro://app/index.html");
    ASSERT_TRUE(set_title);
    EXPECT_EQ(*set_title, "plugin:window|set_title not allowed by the capability set");

    // Exact names only: no prefix or case folding.
    EXPECT_TRUE(plugin_call_refusal(set, "plugin:opener|open_url2", "main", "quenro://app/index.html"));
    EXPECT_TRUE(plugin_call_refusal(set, "plugin:Opener|open_url", "main", "quenro://app/index.html"));

    // The set grants nothing to other windows or to pages of other origins.
    EXPECT_TRUE(plugin_call_refusal(set, "plugin:opener|open_url", "other", "quenro://app/index.html"));
    EXPECT_TRUE(plugin_call_refusal(set, "plugin:opener|open_url", "main", "https://quenro.example/job"));
}

}  // namespace
}  // namespace quenro::shell::gtk
