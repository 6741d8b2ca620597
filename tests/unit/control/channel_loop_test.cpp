/*
 * Runs the heartbeat loop against a local recording service and checks both what arrives there and
 * what is printed on standard error. Some tests hand the loop a configuration directly, others
 * start it through the task that reads the file first. The loop works in the background, so the
 * tests wait for requests or lines with a limit. Standard error belongs to the whole process, so a
 * line printed by unrelated work would end up in these captures too.
 */
#include <gtest/gtest.h>

#include "unit/control/bridge_test_support.hpp"
#include "unit/control/channel_test_support.hpp"

namespace quenro {
namespace {

using testing_support::HeartbeatRecorder;
using testing_support::RunningTask;
using testing_support::StderrCapture;

// Distinctive enough that finding it in captured output can only mean the token was printed.
const std::string user_token = "user-secret-5f3a";
// The UTF-8 bytes of the em dash, spelled out so that the source file's encoding does not matter.
const std::string dash = "\xE2\x80\x94";

TEST(ChannelLoopTest, HeartbeatGoesToTheTrimmedBaseWithTokenAndSortedBody) {
    HeartbeatRecorder service(200);
    StderrCapture captured;
    // Three extra slashes must all be trimmed; otherwise they would show up in the request target
    // and in the printed server address.
    ChannelConfig config{service.base_url() + "///", user_token, "asset-7",
                         nlohmann::json::parse(R"({"site":"lab","hostname":"given-name"})")};
    // The default 60 s interval: the first heartbeat still goes out at once.
    HeartbeatSettings settings = testing_support::quick_settings();
    settings.interval = std::chrono::seconds(60);
    auto started = std::chrono::steady_clock::now();
    // Declared last and so destroyed first, while the recorder, the capture and the settings still
    // exist.
    RunningTask channel(run_channel_with_config(config, settings));

    auto requests = service.wait_for(1);
    ASSERT_EQ(requests.size(), 1u);
    // Five seconds is far below the 60 second interval, so a loop that slept before its first
    // heartbeat would fail here.
    EXPECT_LT(requests[0].arrived - started, std::chrono::seconds(5));
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/assets/asset-7/heartbeat");
    EXPECT_TRUE(requests[0].authorization == "Bearer " + user_token);
    EXPECT_EQ(requests[0].content_type, "application/json");
    const std::string& body = requests[0].body;
    EXPECT_EQ(body.substr(0, 45), R"({"hostname":"given-name","site":"lab","uptime)");
    // Searching for blanks works as a test of compactness because none of the configured values
    // contains one.
    EXPECT_EQ(body.find_first_of(" \n"), std::string::npos) << "the body is compact";

    std::string lines = captured.wait_for("online");
    EXPECT_NE(lines.find("[control channel] online " + dash + " server=" + service.base_url() + ", asset=asset-7\n"),
              std::string::npos);
    EXPECT_EQ(lines.find("heartbeat"), std::string::npos) << "a 200 prints nothing";
    EXPECT_EQ(lines.find(user_token), std::string::npos) << "the user token reached standard error";
}

struct StatusCase {
    unsigned status;
    std::string line;  // empty: no heartbeat line at all
};

// Any status from 200 to 299 is meant to be silent, represented here by 204; the others print one
// line per cycle. A bad status must not end the loop, which is why two requests are awaited.
TEST(ChannelLoopTest, StatusesOutsideTwoHundredsAreReportedAndTheLoopGoesOn) {
    const StatusCase cases[] = {
        {503, "[control channel] heartbeat -> 503 Service Unavailable\n"},
        {404, "[control channel] heartbeat -> 404 Not Found\n"},
        {599, "[control channel] heartbeat -> 599 <unknown status code>\n"},
        {204, ""},
    };
    for (const auto& c : cases) {
        HeartbeatRecorder service(c.status);
        StderrCapture captured;
        auto settings = testing_support::quick_settings();
        ChannelConfig config{service.base_url(), user_token, "a1", std::nullopt};
        RunningTask channel(run_channel_with_config(config, settings));
        auto requests = service.wait_for(2);
        ASSERT_EQ(requests.size(), 2u) << c.status;
        // The next cycle starts a whole interval after the previous one ended.
        EXPECT_GE(requests[1].arrived - requests[0].arrived, settings.interval) << c.status;
        std::string lines = captured.text();
        if (c.line.empty()) {
            EXPECT_EQ(lines.find("heartbeat"), std::string::npos) << c.status << ": " << lines;
        } else {
            // Searching for the line twice in a row shows that it is repeated each cycle and that
            // nothing else is printed in between. The second line may come after the second
            // request, hence the wait.
            lines = captured.wait_for(c.line + c.line);
            EXPECT_NE(lines.find(c.line + c.line), std::string::npos) << lines;
        }
    }
}

struct FailingCase {
    const char* name;
    std::string url;
    std::string token;
};

// Covers failures before anything is sent as well as during the exchange. Each case must print the
// error line twice, which proves that the loop survived the first failure.
TEST(ChannelLoopTest, HeartbeatsThatCannotBeSentAreReportedEveryCycle) {
    std::uint16_t closed_port = 0;
    {
        // The recorder lives only in this scope. Its port was in use a moment ago and has no
        // listener afterwards.
        HeartbeatRecorder gone(200);
        closed_port = gone.port();
    }
    HeartbeatRecorder silent(HeartbeatRecorder::never_answer);
    HeartbeatRecorder service(200);
    const FailingCase cases[] = {
        {"nothing listens", "http://127.0.0.1:" + std::to_string(closed_port), user_token},
        {"empty address", "", user_token},
        {"unsupported scheme", "ftp://127.0.0.1/", user_token},
        // A line break in the token must not add headers of its own.
        {"token with a line break", service.base_url(), user_token + "\r\nX-Injected: 1"},
        {"no answer within the time-out", silent.base_url(), user_token},
    };
    for (const auto& c : cases) {
        if (c.url == silent.base_url() && testing_support::running_under_wine()) continue;
        StderrCapture captured;
        ChannelConfig config{c.url, c.token, "a1", std::nullopt};
        auto settings = testing_support::quick_settings();
        // Short enough for the silent service to produce two failures well within the waiting
        // time.
        settings.request_timeout = std::chrono::milliseconds(500);
        RunningTask channel(run_channel_with_config(config, settings));
        const std::string line = "[control channel] heartbeat err: ";
        std::string lines = captured.wait_for(line);
        auto first = lines.find(line);
        ASSERT_NE(first, std::string::npos) << c.name << ": " << lines;
        // wait_for() would return at once here, because the first line is already present. This
        // loop looks for a second match behind the first, for up to 200 x 50 ms = 10 seconds.
        for (int tries = 0; tries < 200 && lines.find(line, first + 1) == std::string::npos; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lines = captured.text();
        }
        EXPECT_NE(lines.find(line, first + 1), std::string::npos) << c.name << ": the loop stopped after a failure";
        // The token with the line break begins with the same text, so this check covers that case
        // too.
        EXPECT_EQ(lines.find(user_token), std::string::npos) << c.name;
    }
    // Only the case with the line break uses this service. Its loop has already failed twice by
    // now, so a wait of 1 ms is enough to see whether anything arrived.
    EXPECT_TRUE(service.wait_for(1, std::chrono::milliseconds(1)).empty()) << "a request with a broken header went out";
}

// In all three cases the task must end by itself instead of starting the loop. The captured text
// is compared as a whole, so one line and nothing more may be printed.
TEST(ChannelLoopTest, StartUpTaskReportsMissingAndBadFiles) {
    testing_support::TempDir dir;
    auto path = dir.path() / "control.channel.json";
    auto shown = path.string();
    {
        StderrCapture captured;
        RunningTask task(run_channel_from_file(path, testing_support::quick_settings()));
        ASSERT_TRUE(task.finished_within(std::chrono::seconds(10)));
        EXPECT_EQ(captured.text(), "[control channel] no config at " + shown + " " + dash +
                                       " skipping (drop a control.channel.json there to enable)\n");
    }
    {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the task reads it.
        std::ofstream(path, std::ios::binary) << R"({"server_url":"http://127.0.0.1:1","target_asset_id":"a"})";
        StderrCapture captured;
        RunningTask task(run_channel_from_file(path, testing_support::quick_settings()));
        ASSERT_TRUE(task.finished_within(std::chrono::seconds(10)));
        EXPECT_EQ(captured.text(), "[control channel] invalid config at " + shown + ": missing field `user_token`\n");
    }
    {
        std::ofstream(path, std::ios::binary) << "\xFF\xFE";
        StderrCapture captured;
        RunningTask task(run_channel_from_file(path, testing_support::quick_settings()));
        ASSERT_TRUE(task.finished_within(std::chrono::seconds(10)));
        EXPECT_EQ(captured.text(), "[control channel] invalid config at " + shown + ": stream did not contain valid UTF-8\n");
    }
}

TEST(ChannelLoopTest, StartUpTaskRunsTheChannelFromAGoodFile) {
    HeartbeatRecorder service(200);
    testing_support::TempDir dir;
    auto path = dir.path() / "control.channel.json";
    std::ofstream(path, std::ios::binary) << R"(["http://127.0.0.1:)" << service.port()
                                           << R"(/", "file-token", "from-file"])";
    StderrCapture captured;
    RunningTask task(run_channel_from_file(path, testing_support::quick_settings()));
    auto requests = service.wait_for(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/assets/from-file/heartbeat");
    // Read without waiting: the online line has to be written by the time the first request has
    // arrived.
    EXPECT_NE(captured.text().find("asset=from-file"), std::string::npos);
}

}  // namespace
}  // namespace quenro
