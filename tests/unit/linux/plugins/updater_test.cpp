/*
 * Tests version comparison by itself, then drives the updater plug-in through checking,
 * downloading, verifying and installing against a local service. The fixture supplies a small
 * shell script as the package and a key to sign it with. A successful check yields a rid, which
 * the install command needs to find the pending update. Outcomes are read from the answer and from
 * fixture state: the marker file the script writes, the flag set when the installer has started,
 * and the list of progress events.
 */
#include "shell/plugins/updater.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "unit/linux/plugins/minisign_signer.hpp"
#include "unit/linux/plugins/plugin_call.hpp"
#include "unit/linux/plugins/stand_in_service.hpp"

namespace quenro {
namespace {

namespace fs = std::filesystem;

// The rows follow semantic version precedence. Numeric parts compare as numbers, so 1.10.0 beats
// 1.9.0 and beta.10 beats beta.2; a pre-release ranks below its release; build metadata does not
// count. Text that is not a strict three-part version, such as one with a missing part, a leading
// v or a leading zero, counts as no update.
TEST(UpdaterVersions, OnlyANewerSemanticVersionIsAnUpdate) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"1.7.0", "1.6.0", true},
             {"1.6.1", "1.6.0", true},
             {"2.0.0", "1.99.99", true},
             {"1.10.0", "1.9.0", true},
             {"1.6.0", "1.6.0", false},
             {"1.5.9", "1.6.0", false},
             {"1.6.0", "1.6.0-beta.2", true},
             {"1.6.0-beta.2", "1.6.0", false},
             {"1.6.0-beta.10", "1.6.0-beta.2", true},
             {"1.6.0-beta", "1.6.0-alpha.1", true},
             {"1.6.0-alpha.1", "1.6.0-alpha", true},
             {"1.6.0+build.5", "1.6.0", false},
             {"1.7", "1.6.0", false},
             {"v1.7.0", "1.6.0", false},
             {"01.7.0", "1.6.0", false},
             {"", "1.6.0", false},
         })
        EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
}

std::string hex(const std::array<std::uint8_t, 8>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        char two[3];
        // The zero padding gives two digits for each byte, so 0x0a becomes "0a" and eight bytes
        // make 16 characters. The third char holds the terminator.
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Polls because the file is written by another process. A caller that expects the file to stay
// absent waits out the full limit.
bool appears_within(const fs::path& path, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look catches a file that appeared during the final sleep.
    return fs::exists(path);
}

class UpdaterPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid keeps test processes that run at the same time apart; the removal below clears
        // what an earlier process with the same pid may have left.
        dir_ = fs::temp_directory_path() / ("quenro-updater-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "installers");
        marker_ = dir_ / "installed.txt";
        // The "installer": proves it ran, and with which file.
        package_ = "#!/bin/sh\nprintf 'installed %s' \"$(basename \"$0\")\" > '" + marker_.string() + "'\n";
        key_ = test::make_signing_key();

        UpdaterOptions options;
        options.target = "linux";
        options.installer_parent = dir_ / "installers";
        // The test process has to survive the install, so this callback only raises a flag.
        options.installer_started = [this] { program_ended_ = true; };
        plugin_ = make_updater_plugin(std::move(options));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The trusted key is a parameter so that a test can configure a different key from the one the
    // package is signed with.
    std::shared_ptr<const shell::AppHandle> app(const std::string& endpoint_base, const std::string& version,
                                                 const test::SigningKey& trusted) {
        shell::AppContext context;
        context.identity = {"Quenro", version, "dev.quenro.desktop"};
        // The double-brace placeholders are passed on literally; filling them in is the plug-in's
        // work.
        context.updater.endpoints = {endpoint_base + "/api/desktop/update/{{target}}/{{current_version}}"};
        context.updater.pubkey = test::to_base64(test::public_key_file(trusted));
        return std::make_shared<shell::AppHandle>(std::make_shared<const shell::AppContext>(context));
    }

    void offer(const test::StandInService& service, bool bad_signature) {
        // The service receives the secret key along with the package, so the signature is made
        // there and bad_signature can ask for one that does not match.
        nlohmann::json body = {
            {"version", "1.7.0"},
            {"notes", "Faster scene sync."},
            {"pub_date", "2026-01-01T00:00:00Z"},
            {"package", test::to_base64(package_)},
            {"bad_signature", bad_signature},
            {"key", {{"key_id", hex(key_.key_id)}, {"secret_key", test::to_base64(key_.secret_key.data(), 64)}}},
        };
        ASSERT_EQ(service.send("PUT", "/__test/update", body.dump()), 200);
    }

    // Runs one command and blocks for its answer for up to 30 seconds. A missing answer is
    // recorded as a test failure and returned as a default Answer with ok false, so callers need
    // not handle an empty optional.
    test::Answer call(const std::string& command, nlohmann::json arguments,
                      std::shared_ptr<const shell::AppHandle> app) {
        test::AnswerBox box;
        shell::PluginCall plugin_call = test::plugin_call(command, std::move(arguments), std::move(app), box);
        // Given the command's onEvent argument, this returns the function that takes each event's
        // text. The expected object is the one install_arguments sends, so the argument must
        // arrive unchanged.
        plugin_call.progress_stream = [this](const nlohmann::json& argument) -> shell::ProgressSend {
            EXPECT_EQ(argument, (nlohmann::json{{"__progressStream__", 7}}));
            return [this](std::string text) {
                std::lock_guard lock(events_mutex_);
                events_.push_back(nlohmann::json::parse(text));
            };
        };
        plugin_.handle(std::move(plugin_call));
        auto answer = box.wait(std::chrono::seconds(30));
        EXPECT_TRUE(answer.has_value()) << command << " gave no answer";
        return answer.value_or(test::Answer{});
    }

    // The rid is taken as JSON, not as a number, so the value from a check can be passed straight
    // back.
    nlohmann::json install_arguments(const nlohmann::json& rid) { return {{"rid", rid}, {"onEvent", {{"__progressStream__", 7}}}}; }

    fs::path dir_, marker_;
    std::string package_;
    test::SigningKey key_;
    shell::Plugin plugin_;
    std::atomic<bool> program_ended_{false};
    std::mutex events_mutex_;
    std::vector<nlohmann::json> events_;
};

TEST_F(UpdaterPlugin, ChecksTheEndpointForThisTargetAndVersion) {
    test::StandInService service;
    auto current = app(service.url(), "1.6.0", key_);
    // With no offer in place the check must succeed with a null value: having no update is not an
    // error.
    ASSERT_EQ(service.send("DELETE", "/__test/update"), 200);
    test::Answer none = call("check", nlohmann::json::object(), current);
    EXPECT_TRUE(none.ok) << none.value;
    EXPECT_TRUE(none.value.is_null());

    offer(service, false);
    test::Answer update = call("check", nlohmann::json::object(), current);
    ASSERT_TRUE(update.ok) << update.value;
    EXPECT_TRUE(update.value["rid"].is_number_unsigned());
    EXPECT_EQ(update.value["currentVersion"], "1.6.0");
    EXPECT_EQ(update.value["version"], "1.7.0");
    EXPECT_EQ(update.value["body"], "Faster scene sync.");
    EXPECT_EQ(update.value["date"], "2026-01-01T00:00:00Z");
    EXPECT_EQ(update.value["rawJson"]["version"], "1.7.0");
    // The target set in the options is expected to show up in the download address.
    EXPECT_NE(update.value["rawJson"]["url"].get<std::string>().find("/linux/"), std::string::npos);

    // The service sees the running version: already on 1.7.0 there is nothing to take.
    test::Answer same = call("check", nlohmann::json::object(), app(service.url(), "1.7.0", key_));
    EXPECT_TRUE(same.ok) << same.value;
    EXPECT_TRUE(same.value.is_null());
}

TEST_F(UpdaterPlugin, InstallsAVerifiedPackageReportingProgressThenEndsTheProgram) {
    test::StandInService service;
    offer(service, false);
    auto current = app(service.url(), "1.6.0", key_);
    test::Answer update = call("check", nlohmann::json::object(), current);
    ASSERT_TRUE(update.ok) << update.value;

    test::Answer installed = call("download_and_install", install_arguments(update.value["rid"]), current);
    ASSERT_TRUE(installed.ok) << installed.value;
    // The program ends right after it answers.
    for (int i = 0; i < 250 && !program_ended_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above allows 250 turns of 20 ms, five seconds, for the flag to be set after the
    // answer.
    EXPECT_TRUE(program_ended_);
    // The installer is a separate process, so its marker can appear later than the flag.
    ASSERT_TRUE(appears_within(marker_, std::chrono::seconds(10)));
    // The script prints the base name of its own path, so this also checks the file name the
    // package was saved under.
    EXPECT_EQ(read_file(marker_), "installed quenro-installer");

    std::lock_guard lock(events_mutex_);
    // Three is the least a download can report: Started, one Progress and Finished. Stopping here
    // also keeps front() and back() off an empty list.
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.front(), (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", package_.size()}}}}));
    EXPECT_EQ(events_.back(), (nlohmann::json{{"event", "Finished"}}));
    std::size_t received = 0;
    // Skips the first and last events. How the download is split does not matter, only that the
    // chunk lengths add up: 60 and 40 would do for 100 bytes.
    for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
        EXPECT_EQ(events_[i]["event"], "Progress");
        received += events_[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, package_.size());
}

TEST_F(UpdaterPlugin, RefusesAPackageThatDoesNotVerifyAndRunsNothing) {
    test::StandInService service;
    struct Case {
        const char* what;
        bool bad_signature;
        bool other_trusted_key;
        const char* error;
    };
    test::SigningKey other = test::make_signing_key();
    // The first case uses the trusted key with a signature that does not fit the package; the
    // second has a matching signature, but the app is configured with another key.
    for (const Case& c : {Case{"signature over other bytes", true, false,
                               "update signature verification failed: the signature does not match the file"},
                          Case{"signed by a key we do not trust", false, true,
                               "update signature verification failed: the signature was made with key "}}) {
        SCOPED_TRACE(c.what);
        offer(service, c.bad_signature);
        auto current = app(service.url(), "1.6.0", c.other_trusted_key ? other : key_);
        test::Answer update = call("check", nlohmann::json::object(), current);
        // The check is expected to succeed in both cases, because the signature is judged only at
        // install.
        ASSERT_TRUE(update.ok) << update.value;
        test::Answer refused = call("download_and_install", install_arguments(update.value["rid"]), current);
        ASSERT_FALSE(refused.ok);
        // rfind with position 0 is a starts-with test, so whatever follows the listed text is not
        // compared.
        EXPECT_EQ(refused.value.get<std::string>().rfind(c.error, 0), 0u) << refused.value;
    }
    EXPECT_FALSE(program_ended_);
    EXPECT_TRUE(fs::is_empty(dir_ / "installers"));  // nothing written, so nothing left executable
    // A script started by mistake would need a moment to write its marker, hence the short wait
    // before absence is accepted.
    EXPECT_FALSE(appears_within(marker_, std::chrono::milliseconds(300)));
}

TEST_F(UpdaterPlugin, ReportsUnreachableEndpointsAndUnknownUpdates) {
    // A port that was just free: nothing listens there.
    int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, so the system picks a free one and getsockname reads
    // back which.
    ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(socket_fd);
    auto unreachable = app("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "1.6.0", key_);

    test::Answer check = call("check", nlohmann::json::object(), unreachable);
    ASSERT_FALSE(check.ok);
    EXPECT_EQ(check.value.get<std::string>().rfind("update check failed: ", 0), 0u) << check.value;

    // One update is pending; a resource id that only agrees with it in its low 32 bits names none.
    test::StandInService service;
    offer(service, false);
    test::Answer offered = call("check", nlohmann::json::object(), app(service.url(), "1.6.0", key_));
    ASSERT_TRUE(offered.ok) << offered.value;
    // A rid of 1 becomes 4294967297, which cut to 32 bits is 1 again. A lookup that narrowed the
    // number would therefore install the pending update.
    const std::uint64_t aliased = offered.value["rid"].get<std::uint64_t>() + (std::uint64_t{1} << 32);

    // In turn: a number that was not handed out, the aliased one, a string in place of a number,
    // and no arguments object at all. Each must give an error that mentions the resource id.
    for (const nlohmann::json& arguments :
         {install_arguments(99), install_arguments(aliased), nlohmann::json{{"rid", "1"}}, nlohmann::json()}) {
        test::Answer answer = call("download_and_install", arguments, unreachable);
        EXPECT_FALSE(answer.ok) << arguments;
        EXPECT_NE(answer.value.get<std::string>().find("resource id"), std::string::npos) << answer.value;
    }
    EXPECT_FALSE(program_ended_);
}

}  // namespace
}  // namespace quenro
