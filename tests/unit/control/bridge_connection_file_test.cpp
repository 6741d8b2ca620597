/*
 * Runs real bridges on loopback and checks the connection file they write: its exact JSON, its
 * owner-only access, and what happens when the port or the path is already taken. The tests follow
 * a bridge through its captured standard error and the file itself, then send a request to see
 * that it still serves. The file can only be written after a successful bind, since it names the
 * port actually chosen and a bridge that cannot bind must not touch another's file.
 */
#include <gtest/gtest.h>

#include <regex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "control/bridge/connection_file.hpp"
#include "platform/private_file.hpp"
#include "platform/this_process.hpp"
#include "unit/control/bridge_test_support.hpp"
#include "unit/control/owner_only_file.hpp"

namespace quenro {
namespace {

using testing_support::expect_owner_only;
using testing_support::read_text_file;
using testing_support::StderrCapture;
using testing_support::TempDir;

TEST(BridgeConnectionFileTest, TextIsTwoSpaceJsonWithoutFinalLineBreak) {
    ConnectionInfo info{"http://127.0.0.1:47821", "a\"b\\c\x01\xC3\xA9", 42, "127.0.0.1:47821"};
    EXPECT_EQ(connection_file_text(info),
              "{\n"
              "  \"url\": \"http://127.0.0.1:47821\",\n"
              "  \"token\": \"a\\\"b\\\\c\\u0001\xC3\xA9\",\n"
              "  \"pid\": 42,\n"
              "  \"bound_addr\": \"127.0.0.1:47821\"\n"
              "}");
}

TEST(BridgeConnectionFileTest, PortZeroAnnouncesTheChosenPortOwnerOnly) {
    TempDir dir;
    auto path = dir.path() / "nested" / "folder" / "control.connection.json";
    const std::string token = "tok-port-zero-7788";
    // Capturing starts before the bridge does, or the lines printed during start-up would be
    // missed.
    StderrCapture captured;
    std::uint16_t port = testing_support::start_bridge(token, path);
    ASSERT_NE(port, 0);
    std::string text = read_text_file(path);
    const std::string port_text = std::to_string(port);
    std::string expected = "{\n  \"url\": \"http://127.0.0.1:" + port_text + "\",\n  \"token\": \"" + token +
                           "\",\n  \"pid\": " + std::to_string(platform::this_process_id()) +
                           ",\n  \"bound_addr\": \"127.0.0.1:" + port_text + "\"\n}";
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, token included, on
    // failure.
    EXPECT_TRUE(text == expected) << "the connection file differs from its form";
    expect_owner_only(path);

    // Waiting for this line also covers the "wrote" line checked next, which has to be printed
    // first.
    std::string lines = captured.wait_for("[control bridge] listening on");
    EXPECT_NE(lines.find("[control bridge] wrote "), std::string::npos);
    EXPECT_NE(lines.find("[control bridge] listening on http://127.0.0.1:" + port_text + "\n"), std::string::npos);
    EXPECT_EQ(lines.find(token), std::string::npos) << "the token reached standard error";
    EXPECT_EQ(testing_support::exchange(port, testing_support::request_text("GET", "/health")).status, 200);
}

TEST(BridgeConnectionFileTest, SecondBridgeOnTheSamePortFailsAndLeavesTheFileIntact) {
    TempDir dir;
    auto path = dir.path() / "control.connection.json";
    std::uint16_t port = testing_support::start_bridge("first-token", path);
    ASSERT_NE(port, 0);
    std::string first = read_text_file(path);

    StderrCapture captured;
    // The detached handler drops the coroutine's result, so the fatal line on standard error is
    // what tells the test that the bind failed.
    boost::asio::co_spawn(shell::AsyncRuntime::instance().io(), run_bridge(BridgeConfig{"second-token", path, port}),
                          boost::asio::detached);
    std::string lines = captured.wait_for("[control bridge] fatal: ");
    EXPECT_NE(lines.find("[control bridge] fatal: "), std::string::npos);
    EXPECT_EQ(lines.find("second-token"), std::string::npos);
    EXPECT_TRUE(read_text_file(path) == first) << "the first bridge's file was changed";
    // The first bridge still answers with its own token.
    auto answer = testing_support::exchange(
        port, testing_support::request_text("GET", "/nowhere", "authorization: Bearer first-token\r\n"));
    // 404 means the token was accepted and only the path is unknown; a wrong token would be
    // answered 401.
    EXPECT_EQ(answer.status, 404);
}

TEST(BridgeConnectionFileTest, UnwritableFileIsReportedAndTheApiServesAllTheSame) {
    TempDir dir;
    auto path = dir.path() / "control.connection.json";
    std::filesystem::create_directories(path);  // a folder stands where the file should be
    StderrCapture captured;
    boost::asio::co_spawn(shell::AsyncRuntime::instance().io(), run_bridge(BridgeConfig{"tok", path, 0}),
                          boost::asio::detached);
    std::string lines = captured.wait_for("[control bridge] listening on");
    EXPECT_NE(lines.find("[control bridge] could not write connection file: "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("[control bridge] wrote"), std::string::npos);
    std::smatch match;
    // The bridge was given port 0, so the port it really got has to be read back from its log
    // line.
    ASSERT_TRUE(std::regex_search(lines, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")));
    auto port = static_cast<std::uint16_t>(std::stoi(match[1]));
    EXPECT_EQ(testing_support::exchange(port, testing_support::request_text("GET", "/health")).status, 200);
}

TEST(BridgeConnectionFileTest, ReplacingAnOpenFileMakesItOwnerOnly) {
    TempDir dir;
    auto path = dir.path() / "secret.json";
    {
        std::ofstream out(path, std::ios::binary);
        out << "an older, longer content that must disappear entirely";
    }
#ifndef _WIN32
    ::chmod(path.c_str(), 0644);
#endif
    // The old file is longer than "new" and, outside Windows, readable by everyone. A write that
    // did not truncate would leave old text behind, and one that kept the old mode would fail the
    // owner-only check.
    ASSERT_TRUE(platform::write_private_file(path, "new"));
    EXPECT_EQ(read_text_file(path), "new");
    expect_owner_only(path);
}

TEST(BridgeConnectionFileTest, WriteFailureAnswersTheSystemText) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder");
    auto written = platform::write_private_file(dir.path() / "folder", "x");
    ASSERT_FALSE(written);
    // Only the marker is looked for, since the wording and the number depend on the system.
    EXPECT_NE(written.error().find("(os error "), std::string::npos) << written.error();
}

}  // namespace
}  // namespace quenro
