#include <gtest/gtest.h>

#include <random>
#include <set>
#include <regex>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "control/bridge/control_commands.hpp"
#include "lib/setup_hook.hpp"
#include "unit/control/bridge_test_support.hpp"
#include "unit/control/channel_test_support.hpp"

namespace quenro {
namespace {

using testing_support::read_text_file;
using testing_support::ScopedEnv;
using testing_support::StderrCapture;
using testing_support::TempDir;

// An application handle whose data directory is private to the test: under a
// temporary XDG_DATA_HOME on linux, and under a fresh identifier in Wine's
// roaming folder on windows.
class ControlCommandsTest : public ::testing::Test {
protected:
    ControlCommandsTest()
        : xdg_("XDG_DATA_HOME", data_home_.path().string()), port_("QUENRO_CONTROL_PORT", "0") {
        shell::AppContext context;
        context.identity.identifier = "dev.quenro.test-" + std::to_string(std::random_device()());
        app_ = std::make_shared<shell::AppHandle>(std::make_shared<const shell::AppContext>(std::move(context)));
        dir_ = *app_->app_data_dir();
    }
    ~ControlCommandsTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path channel_file() const { return dir_ / "control.channel.json"; }
    void write_channel_file(const std::string& text) {
        std::filesystem::create_directories(dir_);
        std::ofstream(channel_file(), std::ios::binary) << text;
    }

    TempDir data_home_;
    ScopedEnv xdg_;
    ScopedEnv port_;
    std::shared_ptr<shell::AppHandle> app_;
    std::filesystem::path dir_;
};

struct StatusCase {
    const char* name;
    std::optional<std::string> file;  // none: no file
    ControlStatus expected;
};

TEST_F(ControlCommandsTest, StatusReportsOnlyAUsableConfiguration) {
    const StatusCase cases[] = {
        {"no file", std::nullopt, {false, std::nullopt, std::nullopt}},
        {"without user_token", R"({"server_url":"https://s","target_asset_id":"a"})", {false, std::nullopt, std::nullopt}},
        {"not json", "server=https://s", {false, std::nullopt, std::nullopt}},
        {"valid, trailing slash kept", R"({"server_url":"https://s/","user_token":"u","target_asset_id":"a 1"})",
         {true, "https://s/", "a 1"}},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        std::filesystem::remove(channel_file(), ignored);
        if (c.file) write_channel_file(*c.file);
        ControlStatus status = control_status(*app_);
        EXPECT_EQ(status.configured, c.expected.configured) << c.name;
        EXPECT_EQ(status.server_url, c.expected.server_url) << c.name;
        EXPECT_EQ(status.target_asset_id, c.expected.target_asset_id) << c.name;
    }
}

TEST_F(ControlCommandsTest, ConnectWritesTheFileAndEachConnectStartsOneMoreChannel) {
    testing_support::HeartbeatRecorder service(200);
    StderrCapture captured;
    ASSERT_TRUE(control_connect(*app_, service.base_url() + "/", "user-tok-1", "asset-1", nlohmann::json(nullptr)));
    EXPECT_TRUE(read_text_file(channel_file()) == "{\n  \"heartbeat_fields\": null,\n  \"server_url\": \"" +
                                                      service.base_url() + "/\",\n  \"target_asset_id\": \"asset-1\",\n"
                                                      "  \"user_token\": \"user-tok-1\"\n}");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(channel_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
#endif
    ASSERT_TRUE(control_connect(*app_, service.base_url(), "user-tok-2", "asset-2",
                                nlohmann::json::parse(R"({"site":"lab"})")));

    // Both loops run, each with the configuration it was started with.
    auto requests = service.wait_for(2);
    ASSERT_EQ(requests.size(), 2u);
    std::set<std::string> targets{requests[0].target, requests[1].target};
    EXPECT_EQ(targets, (std::set<std::string>{"/api/assets/asset-1/heartbeat", "/api/assets/asset-2/heartbeat"}));
    std::string lines = captured.wait_for("asset=asset-2");
    EXPECT_NE(lines.find("server=" + service.base_url() + ", asset=asset-1\n"), std::string::npos);
    EXPECT_NE(lines.find("server=" + service.base_url() + ", asset=asset-2\n"), std::string::npos);
    EXPECT_EQ(lines.find("user-tok"), std::string::npos);

    ControlStatus status = control_status(*app_);
    EXPECT_TRUE(status.configured);
    EXPECT_EQ(status.server_url, service.base_url());
    EXPECT_EQ(status.target_asset_id, "asset-2");
}

TEST_F(ControlCommandsTest, ConnectThatCannotWriteStartsNothing) {
    std::filesystem::create_directories(channel_file());  // a folder stands where the file should be
    StderrCapture captured;
    auto connected = control_connect(*app_, "http://127.0.0.1:1", "u", "a", std::nullopt);
    ASSERT_FALSE(connected);
    EXPECT_NE(connected.error().find("(os error "), std::string::npos) << connected.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Loops of earlier tests in this process may print; none may start here.
    EXPECT_EQ(captured.text().find("[control channel] online"), std::string::npos);
}

TEST_F(ControlCommandsTest, SetupHookStartsTheBridgeAndTheChannelTask) {
    StderrCapture captured;
    setup_control_services(*app_);
    std::string lines = captured.wait_for("[control channel] no config at ");
    EXPECT_NE(lines.find("[control channel] no config at " + channel_file().string()), std::string::npos) << lines;
    lines = captured.wait_for("[control bridge] listening on");
    EXPECT_NE(lines.find("[control bridge] wrote " + (dir_ / "control.connection.json").string() + "\n"),
              std::string::npos);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")));
    EXPECT_NE(match[1], "47821");
    auto info = nlohmann::json::parse(read_text_file(dir_ / "control.connection.json"));
    EXPECT_EQ(info["url"], "http://127.0.0.1:" + match[1].str());
}

#ifndef _WIN32
TEST(ControlSetupHookTest, WithoutDataDirectoryTheBridgeServesAndNothingElseStarts) {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv port("QUENRO_CONTROL_PORT", "0");
    shell::AppContext context;
    context.identity.identifier = "dev.quenro.test";
    shell::AppHandle app(std::make_shared<const shell::AppContext>(std::move(context)));
    ASSERT_FALSE(app.app_data_dir().has_value());

    StderrCapture captured;
    setup_control_services(app);
    std::string lines = captured.wait_for("[control bridge] listening on");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lines = captured.text();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines, match, std::regex("\\[control bridge\\] listening on http://127\\.0\\.0\\.1:(\\d+)\n")))
        << lines;
    auto port_number = static_cast<std::uint16_t>(std::stoi(match[1]));
    EXPECT_EQ(testing_support::exchange(port_number, testing_support::request_text("GET", "/health")).status, 200);
}
#endif

}  // namespace
}  // namespace quenro
