/*
 * Builds the application context from the embedded assets and pins its contents to literal values:
 * identity, window, icons, updater, permitted commands and opener scope. Every test builds its own
 * context through context(), so the tests share no state and can run in any order. The updater's
 * address and key are compared with build macros instead of literals. A deliberate change to the
 * configuration has to be repeated here.
 */
#include "app_context.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace quenro {
namespace {

shell::AppContext context() { return app_context(embedded_asset_table()); }

TEST(AppContext, IdentityAndTheOneWindow) {
    shell::AppContext c = context();
    EXPECT_EQ(c.identity.product_name, "Quenro");
    EXPECT_EQ(c.identity.version, "1.6.0");
    EXPECT_EQ(c.identity.identifier, "dev.quenro.desktop");

    // Asserted, not just expected, because the next line takes element 0.
    ASSERT_EQ(c.windows.size(), 1u);
    const shell::WindowConfig& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Quenro");
    EXPECT_EQ(w.width, 1000);
    EXPECT_EQ(w.height, 720);
    EXPECT_TRUE(w.dark_theme);
    EXPECT_FALSE(w.drag_drop_enabled);
    EXPECT_FALSE(c.content_security_policy);

    std::vector<std::string> icons{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                   "icons/icon.icns", "icons/icon.ico"};
    EXPECT_EQ(c.bundle_icons, icons);
    EXPECT_NE(c.assets.find, nullptr);
}

TEST(AppContext, UpdaterSettingsComeFromTheBuild) {
    shell::AppContext c = context();
    ASSERT_EQ(c.updater.endpoints.size(), 1u);
    // The parts in double braces are expected literally: the context carries the address as a
    // template with its placeholders still unfilled.
    EXPECT_EQ(c.updater.endpoints[0],
              std::string(QUENRO_SERVICE_URL) + "/api/desktop/update/{{target}}/{{current_version}}");
    EXPECT_EQ(c.updater.pubkey, QUENRO_UPDATE_PUBKEY);
}

TEST(AppContext, DefaultWindowIconIsOpaque16x16) {
    shell::WindowIcon icon = context().default_window_icon;
    EXPECT_EQ(icon.width, 16u);
    EXPECT_EQ(icon.height, 16u);
    // 16 x 16 pixels of 4 bytes are 1024 bytes. The loops below step by 4, with alpha at offset 3
    // and blue at offset 2 of each pixel.
    ASSERT_EQ(icon.rgba.size(), 1024u);
    for (std::size_t i = 3; i < icon.rgba.size(); i += 4) ASSERT_EQ(icon.rgba[i], 255) << "pixel " << i / 4;
    // Not a blank square: some pixel is bluer than the grey ground.
    bool blue = false;
    // Blue has to exceed red by more than 60: with red at 40, a blue of 100 does not count and 101
    // does. A grey pixel has equal channels and cannot pass.
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) blue |= icon.rgba[i + 2] > icon.rgba[i] + 60;
    EXPECT_TRUE(blue);
}

TEST(AppContext, CapabilitySetAllowsExactly94PluginCommandsInTheirGroups) {
    shell::CapabilitySet caps = context().capabilities;
    EXPECT_EQ(caps.window_label_pattern, "main");
    ASSERT_EQ(caps.allowed_commands.size(), 94u);
    // The set drops repeats, so 94 distinct names out of 94 means that none is listed twice.
    std::set<std::string> distinct(caps.allowed_commands.begin(), caps.allowed_commands.end());
    EXPECT_EQ(distinct.size(), 94u);

    std::map<std::string, int> per_group;
    for (const std::string& name : caps.allowed_commands) {
        // `rfind` with position 0 can match only at the start, which makes it a prefix check.
        ASSERT_EQ(name.rfind("plugin:", 0), 0u) << name;
        std::size_t bar = name.find('|');
        ASSERT_NE(bar, std::string::npos) << name;
        std::string command = name.substr(bar + 1);
        ASSERT_FALSE(command.empty()) << name;
        EXPECT_TRUE(std::all_of(command.begin(), command.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
            << name;
        // 7 is the length of "plugin:". In "plugin:window|is_maximized" the bar is at 13, so the
        // group is the 6 characters "window" and the command is what follows the bar.
        ++per_group[name.substr(7, bar - 7)];
    }
    // These counts add up to the 94 above. Adding a command means changing both, and a group
    // missing from this map fails the comparison too.
    std::map<std::string, int> expected{{"app", 7},      {"event", 4},  {"image", 5}, {"menu", 22},
                                        {"path", 8},     {"resources", 1}, {"tray", 11}, {"webview", 4},
                                        {"window", 26},  {"opener", 2}, {"updater", 4}};
    EXPECT_EQ(per_group, expected);

    for (const char* name : {"plugin:app|version", "plugin:event|emit", "plugin:window|is_maximized",
                             "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir", "plugin:updater|check",
                             "plugin:updater|download", "plugin:updater|install",
                             "plugin:updater|download_and_install"})
        EXPECT_TRUE(distinct.count(name)) << name;
    // Windows get state reads only: nothing that changes a window.
    for (const char* name : {"plugin:window|set_title", "plugin:window|close", "plugin:window|set_size",
                             "plugin:webview|set_webview_size", "plugin:opener|open_path"})
        EXPECT_FALSE(distinct.count(name)) << name;
}

TEST(AppContext, OpenerScopeIsMailTelephoneAndWeb) {
    std::vector<std::string> scope{"mailto:*", "tel:*", "http://*", "https://*"};
    EXPECT_EQ(context().capabilities.opener_scope, scope);
}

}  // namespace
}  // namespace quenro
