/*
 * Drives the status and connect commands and the setup hook against real files, environment
 * variables and loopback connections. The fixture gives each test its own data directory; the
 * tests without the fixture take that directory away instead. Results are judged from three sides:
 * the returned value, the file on disk, and what the background tasks print to stderr. To show
 * that no channel was started, a marker task is queued after the call under test and the output
 * before its mark is examined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <regex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#ifdef _WIN32
#include <windows.h>
#endif

#include "common/os_error.hpp"
#include "control/bridge/blocking_task.hpp"
#include "control/bridge/control_commands.hpp"
#include "control/stderr_line.hpp"
#include "lib/setup_hook.hpp"
#include "unit/control/bridge_test_support.hpp"
#include "unit/control/channel_test_support.hpp"
#include "unit/control/owner_only_file.hpp"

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
    // The order matters: data_home_ is declared first because xdg_ takes its path, and both
    // variables are set before the handle resolves its data directory. The random number in the
    // identifier keeps runs apart where the directory does not depend on XDG_DATA_HOME.
    ControlCommandsTest()
        : xdg_("XDG_DATA_HOME", data_home_.path().string()), port_("QUENRO_CONTROL_PORT", "0") {
        shell::AppContext context;
        context.identity.identifier = "dev.quenro.test-" + std::to_string(std::random_device()());
        app_ = std::make_shared<shell::AppHandle>(std::make_shared<const shell::AppContext>(std::move(context)));
        dir_ = *app_->app_data_dir();
    }
    ~ControlCommandsTest() override {
        std::error_code ignored;
        // Needed where dir_ lies outside data_home_, as in the roaming folder on windows. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path channel_file() const { return dir_ / "control.channel.json"; }
    void write_channel_file(const std::string& text) {
        std::filesystem::create_directories(dir_);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller reads it back.
        std::ofstream(channel_file(), std::ios::binary) << text;
    }

    TempDir data_home_;
    ScopedEnv xdg_;
    ScopedEnv port_;
    std::shared_ptr<shell::AppHandle> app_;
    std::filesystem::path dir_;
};

// What has been printed by the time a task started now has printed a mark.
// The task takes the steps a channel takes as it starts (onto a worker, onto
// the blocking pool as for reading its file, back to a worker), so it is
// queued behind every task started before it: a channel wrongly started by
// then has printed its first line before the mark.
int nothing_to_do() { return 0; }

// Takes the mark by value, since the coroutine runs after the caller's expression is over and a
// reference could dangle.
boost::asio::awaitable<void> print_after_a_round_through_the_pool(std::string mark) {
    co_await run_on_blocking_pool(&nothing_to_do);
    print_stderr_line(std::move(mark));
}

// Returns what was captured ahead of the mark. If the mark does not show up, the check fails the
// test and the whole text is returned.
std::string printed_before_a_later_task(const StderrCapture& captured) {
    static std::atomic<int> marks = 0;
    // The number differs on each call, the first being "[test] mark 1". Searching with the newline
    // keeps mark 1 from matching the start of mark 10.
    const std::string mark = "[test] mark " + std::to_string(++marks);
    boost::asio::co_spawn(shell::AsyncRuntime::instance().io(), print_after_a_round_through_the_pool(mark),
                          boost::asio::detached);
    const std::string text = captured.wait_for(mark + "\n");
    const std::size_t at = text.find(mark + "\n");
    EXPECT_NE(at, std::string::npos) << "the later task printed nothing: " << text;
    return at == std::string::npos ? text : text.substr(0, at);
}

struct StatusCase {
    const char* name;
    std::optional<std::string> file;  // none: no file
    ControlStatus expected;
};

// A file that lacks one needed key counts as no configuration at all: without user_token the
// server_url is not reported either, though the file holds it.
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
        // Clears the file of the previous case, so that a case with no file really has none.
        std::filesystem::remove(channel_file(), ignored);
        if (c.file) write_channel_file(*c.file);
        ControlStatus status = control_status(*app_);
        EXPECT_EQ(status.configured, c.expected.configured) << c.name;
        EXPECT_EQ(status.server_url, c.expected.server_url) << c.name;
        EXPECT_EQ(status.target_asset_id, c.expected.target_asset_id) << c.name;
    }
}

// Covers the whole path of a connect: file written, loop started, heartbeat received, line
// printed. The second connect replaces the file but leaves the first loop running, which is why
// two different targets are expected while the status names asset-2 alone.
TEST_F(ControlCommandsTest, ConnectWritesTheFileAndEachConnectStartsOneMoreChannel) {
    testing_support::HeartbeatRecorder service(200);
    StderrCapture captured;
    // The slash added here is kept in the file, yet the request target further down starts with a
    // single slash. A null passed for the extra fields is written as null.
    ASSERT_TRUE(control_connect(*app_, service.base_url() + "/", "user-tok-1", "asset-1", nlohmann::json(nullptr)));
    EXPECT_TRUE(read_text_file(channel_file()) == "{\n  \"heartbeat_fields\": null,\n  \"server_url\": \"" +
                                                      service.base_url() + "/\",\n  \"target_asset_id\": \"asset-1\",\n"
                                                      "  \"user_token\": \"user-tok-1\"\n}");
    testing_support::expect_owner_only(channel_file());
    ASSERT_TRUE(control_connect(*app_, service.base_url(), "user-tok-2", "asset-2",
                                nlohmann::json::parse(R"({"site":"lab"})")));

    // Both loops run, each with the configuration it was started with.
    auto requests = service.wait_for(2);
    ASSERT_EQ(requests.size(), 2u);
    // A set, because the two loops run side by side and either request may arrive first.
    std::set<std::string> targets{requests[0].target, requests[1].target};
    EXPECT_EQ(targets, (std::set<std::string>{"/api/assets/asset-1/heartbeat", "/api/assets/asset-2/heartbeat"}));
    std::string lines = captured.wait_for("asset=asset-2");
    EXPECT_NE(lines.find("server=" + service.base_url() + ", asset=asset-1\n"), std::string::npos);
    EXPECT_NE(lines.find("server=" + service.base_url() + ", asset=asset-2\n"), std::string::npos);
    // The common start of both tokens is searched for, so neither user-tok-1 nor user-tok-2 may
    // show up in the output.
    EXPECT_EQ(lines.find("user-tok"), std::string::npos);

    ControlStatus status = control_status(*app_);
    EXPECT_TRUE(status.configured);
    EXPECT_EQ(status.server_url, service.base_url());
    EXPECT_EQ(status.target_asset_id, "asset-2");
}

// The write has to succeed before a channel is started. The folder in the file's place makes it
// fail with a system error, whose text must reach the caller.
TEST_F(ControlCommandsTest, ConnectThatCannotWriteStartsNothing) {
    std::filesystem::create_directories(channel_file());  // a folder stands where the file should be
    StderrCapture captured;
    auto connected = control_connect(*app_, "http://127.0.0.1:1", "u", "a", std::nullopt);
    ASSERT_FALSE(connected);
    EXPECT_NE(connected.error().find("(os error "), std::string::npos) << connected.error();
    // Loops of earlier tests in this process may print; none may start here.
    EXPECT_EQ(printed_before_a_later_task(captured).find("[control channel] online"), std::string::npos);
}

// With no channel file, the channel task reports the path it looked at, while the bridge starts
// and writes its connection file.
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

#ifdef _WIN32
// Points the user's shell-folder setting for the roaming folder at a folder
// that does not exist, for one scope; the known-folder call then fails.
class UnresolvableRoamingFolder {
public:
    UnresolvableRoamingFolder() {
        wchar_t value[1024];
        DWORD size = sizeof value;
        // RRF_NOEXPAND reads the value with its %VARIABLES% intact, so that restoring it does not
        // replace them with fixed paths.
        if (RegGetValueW(HKEY_CURRENT_USER, kKey, L"AppData", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                         &size) == ERROR_SUCCESS)
            saved_ = value;
        set(L"Q:\\quenro-missing\\roaming");
    }
    ~UnresolvableRoamingFolder() {
        if (saved_)
            set(*saved_);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static void set(const std::wstring& value) {
        // The size is in bytes and includes the closing null: the 25 characters of the missing
        // folder's path give 26 * 2 = 52.
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData", REG_EXPAND_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    // Empty if no value was read; the destructor then deletes the value instead of writing one
    // back.
    std::optional<std::wstring> saved_;
};
#endif

// Without a data directory the status is unconfigured, and a connect answers
// the resolver's reason, writes nothing anywhere and starts no channel.
// The process's current folder, changed for one scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

private:
    // Initialized before the constructor's body changes the folder, so it holds the old one.
    std::filesystem::path saved_ = std::filesystem::current_path();
};

void expect_no_channel_without_data_directory(const std::string& reason) {
    TempDir working;  // a relative directory would land here
    // Declared after working, so it is destroyed first and the process has left the temporary
    // folder before that is removed.
    WorkingFolder in_working(working.path());
    shell::AppContext context;
    context.identity.identifier = "dev.quenro.test";
    shell::AppHandle app(std::make_shared<const shell::AppContext>(std::move(context)));

    const ControlStatus status = control_status(app);
    EXPECT_FALSE(status.configured);
    EXPECT_EQ(status.server_url, std::nullopt);
    EXPECT_EQ(status.target_asset_id, std::nullopt);

    StderrCapture captured;
    auto connected = control_connect(app, "http://127.0.0.1:1", "user-tok", "asset", std::nullopt);
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error(), reason);
    // Stricter than a search for the online line: any text on stderr ahead of the mark fails.
    EXPECT_EQ(printed_before_a_later_task(captured), "");
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
}

#ifdef _WIN32
TEST(ControlCommandsWithoutDataDirectoryTest, StatusIsUnconfiguredAndConnectAnswersTheKnownFolderError) {
    // Skips before unresolvable is constructed, so outside Wine the registry is not touched.
    if (!testing_support::running_under_wine())
        GTEST_SKIP() << "changes the user's shell-folder setting, which only a throw-away Wine prefix may have changed";
    UnresolvableRoamingFolder unresolvable;
    expect_no_channel_without_data_directory("cannot resolve the roaming application-data folder: " +
                                             os_error_text(ERROR_PATH_NOT_FOUND));
}
#else
// The relative "data" is refused rather than resolved against the current folder, where the helper
// would find it as a stray entry. The three cases end in the same message.
TEST(ControlCommandsWithoutDataDirectoryTest, StatusIsUnconfiguredAndConnectAnswersTheResolversReason) {
    const struct {
        const char* name;
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
    } cases[] = {
        {"both unset", std::nullopt, std::nullopt},
        {"both empty", "", ""},
        {"relative XDG_DATA_HOME, no HOME", "data", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        ScopedEnv home("HOME", c.home);
        expect_no_channel_without_data_directory(
            "cannot resolve the application data folder: XDG_DATA_HOME is not an absolute path and HOME is unset or "
            "empty");
    }
}

// Without the fixture, which would set XDG_DATA_HOME. The bridge must still listen although it has
// nowhere to write its connection file.
TEST(ControlSetupHookTest, WithoutDataDirectoryTheBridgeServesAndNothingElseStarts) {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv port("QUENRO_CONTROL_PORT", "0");
    shell::AppContext context;
    context.identity.identifier = "dev.quenro.test";
    shell::AppHandle app(std::make_shared<const shell::AppContext>(std::move(context)));
    // Checks the premise first; with a directory available the rest would prove nothing.
    ASSERT_FALSE(app.app_data_dir().ok());

    StderrCapture captured;
    setup_control_services(app);
    captured.wait_for("[control bridge] listening on");
    const std::string lines = printed_before_a_later_task(captured);
    std::smatch match;
    // regex_match must cover the whole text, so a line about a written file or a missing
    // configuration fails the test as well.
    ASSERT_TRUE(std::regex_match(lines, match, std::regex("\\[control bridge\\] listening on http://127\\.0\\.0\\.1:(\\d+)\n")))
        << lines;
    auto port_number = static_cast<std::uint16_t>(std::stoi(match[1]));
    // A printed line alone does not show that the port answers, so one real request is sent.
    EXPECT_EQ(testing_support::exchange(port_number, testing_support::request_text("GET", "/health")).status, 200);
}
#endif

}  // namespace
}  // namespace quenro
