/*
 * Puts dispatch_command through its paces: which names it takes, how it words arguments it cannot
 * read, what the commands answer and in what order. start() ties a Responder to a promise and
 * hands the invocation over, invoke() also waits, and the tests compare the Answer's raw JSON or
 * its decoded text. Answers can be delivered on a thread other than the test's, so they travel
 * through futures with a time bound. Tests of stored channel settings go through TestAppData,
 * which supplies an app handle with a random identifier and removes its folders afterwards. The
 * last two tests build their own responders, to hold an answer back or to record the order.
 */
#include "lib/dispatch_command.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <vector>

#include "host/exec.hpp"
#include "shell/arguments.hpp"
#include "support/scoped_env.hpp"
#include "unit/control/channel_test_support.hpp"

namespace quenro {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A lost answer fails the test after this long instead of hanging the whole run.
constexpr auto kAnswerBound = std::chrono::seconds(30);

// What the responder was given: `ok` tells success from rejection, and `json` is the answer still
// serialized, so tests can compare it byte for byte.
struct Answer {
    bool ok = false;
    std::string json;
    // The rejection's text, when it is one JSON string.
    std::string text() const {
        // Before `::` the name means the nlohmann alias, while the argument is the member string.
        // The `false` turns parse errors into a discarded value instead of an exception; that
        // value is not a string, so malformed JSON ends up in the marker text and shows in the
        // failure message.
        auto value = json::parse(json, nullptr, false);
        return value.is_string() ? value.get<std::string>() : "<not a JSON string: " + json + ">";
    }
};

// One invocation as the shell makes it, with a responder whose answer the test awaits.
struct Call {
    bool dispatched = false;
    // Becomes ready when the responder is called. If the callback is destroyed without being
    // called, the promise breaks and get() throws.
    std::future<Answer> answer;

    // Call it once: get() empties the future, and waiting on an empty one is undefined. The
    // timeout text carries its own JSON quotes so that text() decodes it like a real rejection, to
    // <no answer>.
    Answer wait() {
        if (answer.wait_for(kAnswerBound) != std::future_status::ready) return {false, "\"<no answer>\""};
        return answer.get();
    }
};

std::shared_ptr<const shell::AppHandle> test_app(std::string identifier) {
    auto context = std::make_shared<shell::AppContext>();
    context->identity = {"Quenro", "1.6.0", std::move(identifier)};
    return std::make_shared<shell::AppHandle>(std::move(context));
}

// Returns without waiting, so a test can look at the state between dispatch and answer. The
// callback shares ownership of the promise, which therefore outlives this function. A promise
// takes one value, so a second answer would throw std::future_error rather than replace the first.
Call start(std::string command, shell::Arguments arguments, std::shared_ptr<const shell::AppHandle> app = nullptr) {
    auto promise = std::make_shared<std::promise<Answer>>();
    Call call;
    call.answer = promise->get_future();
    shell::Responder responder([promise](bool ok, std::string text) { promise->set_value({ok, std::move(text)}); });
    shell::Invocation invocation{std::move(command), std::move(arguments), std::move(app), std::move(responder)};
    // On false the invocation must still be whole, since the refusal below reads its command and
    // uses its responder. The std::move is just a cast; what is taken out of the invocation is up
    // to dispatch_command.
    call.dispatched = dispatch_command(std::move(invocation));
    // What the shell does with a name the table does not take: its one answer.
    if (!call.dispatched) invocation.responder.reject_text(shell::command_not_found_text(invocation.command));
    return call;
}

Answer invoke(std::string command, shell::Arguments arguments, std::shared_ptr<const shell::AppHandle> app = nullptr) {
    auto call = start(std::move(command), std::move(arguments), std::move(app));
    // Does not stop the test: a refused name has been answered by start() already, so the wait
    // below still returns and the caller's comparison shows the refusal text.
    EXPECT_TRUE(call.dispatched);
    return call.wait();
}

TEST(DispatchCommand, NearMissNamesAreNotCommands) {
    // Covers wrong case, stray spaces, a letter missing or added, and the empty name. The last one
    // is the nine letters of host_exec plus a NUL; the explicit length 10 keeps that NUL, so a
    // lookup that stopped at it would wrongly find the command.
    const std::string names[] = {"Host_exec", "host_exec ", " host_exec", "host_exe", "host_execc", "HOST_INFO",
                                 "host-info", "oauth_logi", "control_list_app", "control_perform_actions",
                                 "", std::string("host_exec\0", 10)};
    for (const auto& name : names) {
        // The arguments, {"input":{"command":"echo never"}}, would be readable for host_exec, so
        // the name alone accounts for the refusal.
        auto call = start(name, json{{"input", {{"command", "echo never"}}}});
        EXPECT_FALSE(call.dispatched) << '"' << name << '"';
        const auto answer = call.wait();
        EXPECT_FALSE(answer.ok) << name;
        EXPECT_EQ(answer.text(), "unknown command `" + name + "`");
    }
}

TEST(DispatchCommand, RequestArgumentsThatCannotBeReadAreRefusedBeforeTheBody) {
    // `record` is the type name that the refusal text must quote when `input` has the wrong type.
    const struct {
        const char* command;
        const char* record;
    } commands[] = {
        {"host_exec", "ExecInput"},
        {"host_list_dir", "ListDirInput"},
        {"host_read_file", "ReadFileInput"},
        {"host_write_file", "WriteFileInput"},
        {"host_search_files", "SearchFilesInput"},
        {"control_get_app_state", "GetAppStateInput"},
        {"control_perform_action", "PerformActionInput"},
        {"control_set_value", "SetValueInput"},
        {"control_type_text", "TypeTextInput"},
        {"control_press_key", "PressKeyInput"},
    };
    for (const auto& c : commands) {
        const std::string prefix = "invalid argument `input` of command `" + std::string(c.command) + "`: ";
        // In the first four the key cannot be found: an empty object, a key in the wrong case, an
        // array and a bare string all count as missing. In the next two the key is there with a
        // value of the wrong type, so the text names what was found and the expected struct. Raw
        // bytes are refused even though they spell out valid JSON.
        const struct {
            shell::Arguments arguments;
            std::string cause;
        } refusals[] = {
            {json::object(), "missing required key `input`"},
            {json{{"Input", json::object()}}, "missing required key `input`"},
            {json::array({json::object()}), "missing required key `input`"},
            {json("input"), "missing required key `input`"},
            {json{{"input", nullptr}}, "invalid type: null, expected struct " + std::string(c.record)},
            {json{{"input", 5}}, "invalid type: integer `5`, expected struct " + std::string(c.record)},
            {shell::RawBytes{"{\"input\":{}}"}, "the arguments are raw bytes, not a JSON object"},
        };
        for (const auto& refusal : refusals) {
            const auto answer = invoke(c.command, refusal.arguments);
            EXPECT_FALSE(answer.ok) << c.command;
            EXPECT_EQ(answer.text(), prefix + refusal.cause);
        }
    }
    // The reader's own texts come through as the cause.
    EXPECT_EQ(invoke("host_exec", json{{"input", {{"command", "x"}, {"timeout", -1}}}}).text(),
              "invalid argument `input` of command `host_exec`: invalid value: integer `-1`, expected u64");
    // Here `input` is an object and two of its fields are present, so the complaint moves on from
    // the argument's type to the absent field.
    EXPECT_EQ(invoke("control_perform_action", json{{"input", {{"element_id", "e"}, {"action", "press"}}}}).text(),
              "invalid argument `input` of command `control_perform_action`: missing field `app`");
}

TEST(DispatchCommand, ControlOperationsAnswerTheirTextOnceTheInputReads) {
    const json app_only = {{"app", "Finder"}};
    // control_list_apps reads no input, so odd keys and even raw bytes still reach its own error.
    // The other commands need a complete `input` first; leave a field out and the answer becomes
    // an argument error instead.
    const struct {
        const char* command;
        shell::Arguments arguments;
        const char* error;
    } cases[] = {
        {"control_list_apps", json::object(), "control: list_apps not implemented on this platform"},
        {"control_list_apps", json{{"input", "anything"}, {"app", 1}}, "control: list_apps not implemented on this platform"},
        {"control_list_apps", shell::RawBytes{"\x01\x02"}, "control: list_apps not implemented on this platform"},
        {"control_get_app_state", json{{"input", app_only}}, "control: get_app_state not implemented on this platform"},
        {"control_perform_action", json{{"input", {{"app", "F"}, {"element_id", "e"}, {"action", "press"}}}},
         "control: perform_action not implemented on this platform"},
        {"control_set_value", json{{"input", {{"app", "F"}, {"element_id", "e"}, {"value", "v"}}}},
         "control: set_value not implemented on this platform"},
        {"control_type_text", json{{"input", {{"app", "F"}, {"text", "t"}}}},
         "control: type_text not implemented on this platform"},
        {"control_press_key", json{{"input", {{"app", "F"}, {"key", "Enter"}}}},
         "control: press_key not implemented on this platform"},
    };
    for (const auto& c : cases) {
        const auto answer = invoke(c.command, c.arguments);
        EXPECT_FALSE(answer.ok) << c.command;
        EXPECT_EQ(answer.text(), c.error);
    }
}

TEST(DispatchCommand, HostInfoIgnoresWhateverArgumentsCome) {
    const auto plain = invoke("host_info", json::object());
    ASSERT_TRUE(plain.ok) << plain.json;
    const auto value = json::parse(plain.json);
    std::vector<std::string> keys;
    for (const auto& [key, _] : value.items()) keys.push_back(key);
    // items() runs in sorted order; the text itself keeps declaration order.
    EXPECT_EQ(plain.json.find("{\"platform\":"), 0u) << plain.json;
    // The whole key set is compared, so adding a field to host_info fails here until the list is
    // extended, in sorted position.
    EXPECT_EQ(keys, (std::vector<std::string>{"hostname", "os_version", "platform", "workdir"}));
    EXPECT_EQ(invoke("host_info", json{{"input", {{"x", 1}}}, {"server", 2}, {"app", "a"}}).json, plain.json);
    EXPECT_EQ(invoke("host_info", shell::RawBytes{"raw"}).json, plain.json);
}

TEST(DispatchCommand, ABodysErrorTextArrivesUnchanged) {
    // A working directory outside the home folder is refused by the body, and
    // its text names the path with the quote and the line break in it.
    const fs::path home = fs::temp_directory_path() / ("quenro-dispatch-home-" + std::to_string(std::random_device()()));
    fs::create_directories(home);
#ifdef _WIN32
    testing::ScopedEnv home_variable("USERPROFILE", home.string());
    const std::string workdir = "C:\\no where\\say \"hi\"\nnext line";
#else
    testing::ScopedEnv home_variable("HOME", home.string());
    const std::string workdir = "/no where/say \"hi\"\nnext line";
#endif
    const json input = {{"command", "echo never"}, {"workdir", workdir}};
    // Calls the body without the dispatcher to get the reference text, so the test does not depend
    // on its exact wording.
    auto direct = host_exec({"echo never", workdir, std::nullopt});
    ASSERT_FALSE(direct.ok());
    // Guards the premise: unless the error contains a quote and a line break, the comparisons
    // below would prove nothing about escaping.
    ASSERT_NE(direct.error().find("\"hi\"\n"), std::string::npos) << direct.error();

    const auto answer = invoke("host_exec", json{{"input", input}});
    EXPECT_FALSE(answer.ok);
    // The raw answer must be the error encoded as JSON once; a second encoding would fail here,
    // and a lost character would also show in the decoded text below.
    EXPECT_EQ(answer.json, shell::json_string(direct.error()));
    EXPECT_EQ(answer.text(), direct.error());
    fs::remove_all(home);
}

TEST(DispatchCommand, TextArgumentsAreReadInTheTablesOrder) {
    const auto app = test_app("dev.quenro.test.args");
    // Where two arguments are absent, as in the second case with serverUrl and userToken, the text
    // names the one read first. An explicit null is not the same as a missing key: it is reported
    // as a wrong type. In the last case {"a"} builds a one-element array, hence "sequence".
    const struct {
        const char* command;
        json arguments;
        const char* error;
    } cases[] = {
        {"control_connect", {{"serverUrl", 5}, {"userToken", "t"}, {"targetAssetId", "a"}},
         "invalid argument `serverUrl` of command `control_connect`: invalid type: integer `5`, expected a string"},
        {"control_connect", {{"targetAssetId", "a"}},
         "invalid argument `serverUrl` of command `control_connect`: missing required key `serverUrl`"},
        {"control_connect", {{"serverUrl", "http://127.0.0.1:9"}, {"userToken", nullptr}, {"targetAssetId", "a"}},
         "invalid argument `userToken` of command `control_connect`: invalid type: null, expected a string"},
        {"control_connect", {{"serverUrl", "http://127.0.0.1:9"}, {"userToken", "t"}},
         "invalid argument `targetAssetId` of command `control_connect`: missing required key `targetAssetId`"},
        {"oauth_login", json::object(), "invalid argument `server` of command `oauth_login`: missing required key `server`"},
        {"oauth_login", {{"server", "http://127.0.0.1:9"}, {"provider", true}},
         "invalid argument `provider` of command `oauth_login`: invalid type: boolean `true`, expected a string"},
        {"oauth_login", {{"provider", "github"}, {"server", {"a"}}},
         "invalid argument `server` of command `oauth_login`: invalid type: sequence, expected a string"},
    };
    for (const auto& c : cases) {
        const auto answer = invoke(c.command, c.arguments, app);
        EXPECT_FALSE(answer.ok) << c.command;
        EXPECT_EQ(answer.text(), c.error);
    }
}

// The per-app data folder of a test application, in a fresh place.
class TestAppData {
public:
    // Members are initialised in the order they are declared, so base_ can use identifier_ and
    // xdg_ can use base_. The handle is made in the body, once the variable is set. On Windows no
    // variable is redirected.
    TestAppData()
        : identifier_("dev.quenro.test." + std::to_string(std::random_device()())),
          base_(fs::temp_directory_path() / ("quenro-appdata-" + identifier_))
#ifndef _WIN32
          ,
          xdg_("XDG_DATA_HOME", base_.string())
#endif
    {
        app_ = test_app(identifier_);
    }
    // The body runs before the members are destroyed, so XDG_DATA_HOME still points into base_
    // when the data folder is looked up. That folder is removed by itself because on Windows it is
    // not redirected into base_. Errors, such as from a folder that is already gone, are ignored.
    ~TestAppData() {
        std::error_code ignored;
        if (auto dir = app_->app_data_dir()) fs::remove_all(*dir, ignored);
        fs::remove_all(base_, ignored);
    }
    const std::shared_ptr<const shell::AppHandle>& app() const { return app_; }
    // Builds the path without touching the disk, so it also serves to check that the file was not
    // written.
    fs::path channel_file() const { return *app_->app_data_dir() / "control.channel.json"; }

private:
    std::string identifier_;
    fs::path base_;
#ifndef _WIN32
    testing::ScopedEnv xdg_;
#endif
    std::shared_ptr<const shell::AppHandle> app_;
};

TEST(DispatchCommand, ControlStatusTakesTheInvocationsAppHandle) {
    TestAppData data;
    // A stray `app` argument is not the handle.
    const auto answer = invoke("control_status", json{{"app", "elsewhere"}}, data.app());
    ASSERT_TRUE(answer.ok) << answer.json;
    // The folder is fresh, so nothing is configured and both values are null.
    EXPECT_EQ(answer.json, R"({"configured":false,"server_url":null,"target_asset_id":null})");
}

TEST(DispatchCommand, HeartbeatFieldsReachTheChannelAsGiven) {
    // Absent and null are separate inputs with the same stored result, null. The rest must come
    // back with type and content unchanged, including false, which must not be mistaken for
    // absent.
    const struct {
        const char* name;
        std::optional<json> heartbeat_fields;  // absent when none
        json stored;
    } cases[] = {
        {"absent", std::nullopt, nullptr},
        {"null", json(nullptr), nullptr},
        {"object", json{{"role", "build"}, {"n", 2}}, json{{"role", "build"}, {"n", 2}}},
        {"array", json::array({1, "two"}), json::array({1, "two"})},
        {"string", json("plain"), json("plain")},
        {"number", json(7), json(7)},
        {"boolean", json(false), json(false)},
    };
    for (const auto& c : cases) {
        TestAppData data;
        // The channel that control_connect starts sends its first heartbeat here.
        testing_support::HeartbeatRecorder service(200);
        // The added slash has to survive: the stored file and the status answer are both compared
        // with this exact string.
        const std::string server_url = service.base_url() + "/";
        json arguments = {{"serverUrl", server_url}, {"userToken", "test-user-token"},
                          {"targetAssetId", "asset-1"}, {"app", "ignored"}};
        // An optional holding json(nullptr) counts as set, so the "null" case sends the key with a
        // null value, while "absent" sends no key at all.
        if (c.heartbeat_fields) arguments["heartbeatFields"] = *c.heartbeat_fields;
        const auto answer = invoke("control_connect", arguments, data.app());
        ASSERT_TRUE(answer.ok) << c.name << ": " << answer.json;
        EXPECT_EQ(answer.json, "null") << c.name;
        // Once the first heartbeat has arrived, the channel has run all the
        // helper programs of its cycle and waits a whole interval before the
        // next, so none is still starting when the test ends.
        const auto heartbeats = service.wait_for(1);
        EXPECT_EQ(heartbeats.size(), 1u) << c.name;

        std::ifstream file(data.channel_file(), std::ios::binary);
        ASSERT_TRUE(file) << c.name;
        const auto stored = json::parse(file, nullptr, false);
        ASSERT_TRUE(stored.is_object()) << c.name;
        // value() falls back to its default just when the key is missing, so "<missing>" tells an
        // unwritten key from a stored null.
        EXPECT_EQ(stored.value("heartbeat_fields", json("<missing>")), c.stored) << c.name;
        EXPECT_EQ(stored.value("server_url", ""), server_url) << c.name;

        const auto status = invoke("control_status", json::object(), data.app());
        // dump() writes keys in sorted order, which for these three names is also the order of the
        // status text; a renamed key could break the match.
        EXPECT_EQ(status.json, json({{"configured", true}, {"server_url", server_url}, {"target_asset_id", "asset-1"}})
                                   .dump())
            << c.name;
    }
}

TEST(DispatchCommand, HeartbeatFieldsNestedTooDeeplyAreRefusedAndNothingIsWritten) {
    // 101 levels is the first refused; 100,000 used to exhaust the stack.
    for (const std::size_t levels : {std::size_t{101}, std::size_t{100'000}}) {
        TestAppData data;
        // The empty array is level one and each pass wraps it once more, so 101 levels take 100
        // passes. Moving at each step keeps the building linear and free of recursion.
        json deep = json::array();
        for (std::size_t i = 1; i < levels; ++i) deep = json::array({std::move(deep)});
        json arguments = {{"serverUrl", "http://127.0.0.1:9"}, {"userToken", "t"}, {"targetAssetId", "a"}};
        arguments["heartbeatFields"] = std::move(deep);  // moved, never copied: a copy recurses per level
        const auto answer = invoke("control_connect", std::move(arguments), data.app());
        EXPECT_FALSE(answer.ok) << levels;
        EXPECT_EQ(answer.text(),
                  "invalid argument `heartbeatFields` of command `control_connect`: nested deeper than 100 levels");
        EXPECT_FALSE(fs::exists(data.channel_file())) << levels;
    }
}

// A responder whose delivery the test can hold, to see what runs meanwhile.
struct HeldCall {
    std::promise<void> release;
    // Atomic because the responder's callback sets it while the test's own thread reads it.
    std::atomic<bool> delivered{false};
};

TEST(DispatchCommand, ASecondCommandIsHandledOnlyAfterTheFirstHasAnswered) {
    auto first = std::make_shared<HeldCall>();
    std::promise<void> first_entered;
    // A shared future can be copied along with the callback; a plain one would make the lambda
    // move-only.
    auto release = first->release.get_future().share();
    shell::Responder first_responder([first, release, &first_entered](bool, std::string) {
        first_entered.set_value();
        release.wait();
        first->delivered = true;
    });
    // If dispatch_command answered on the calling thread, the callback would wait here for a
    // release that comes further down, and the test would hang.
    ASSERT_TRUE(dispatch_command({"host_info", json::object(), nullptr, std::move(first_responder)}));
    // The caller is not held while the first command answers.
    ASSERT_EQ(first_entered.get_future().wait_for(kAnswerBound), std::future_status::ready);

    auto second = start("control_list_apps", json::object());
    EXPECT_TRUE(second.dispatched);
    // While the first callback is blocked, the second command must stay unanswered. The timeout is
    // the expected result, so this always costs 300 milliseconds when the test passes.
    EXPECT_EQ(second.answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first->release.set_value();
    const auto answer = second.wait();
    // The flag is set before the first callback returns, so an answer to the second command
    // implies it is already true.
    EXPECT_TRUE(first->delivered);
    EXPECT_EQ(answer.text(), "control: list_apps not implemented on this platform");
}

TEST(DispatchCommand, CommandsAreAnsweredInArrivalOrder) {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::future<void>> done;
    for (int i = 0; i < 20; ++i) {
        auto promise = std::make_shared<std::promise<void>>();
        done.push_back(promise->get_future());
        // Captures the mutex and the vector by reference, so the test waits for all the futures
        // before it reads the vector.
        shell::Responder responder([i, promise, &mutex, &order](bool, std::string) {
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            // Comes after the push, so a ready future means its number is already recorded, and
            // the final comparison needs no lock.
            promise->set_value();
        });
        // Even numbers take host_exec and odd ones control_type_text. Both lack `input`, so no
        // program is run, and the test shows that refusals keep their place in the order too.
        const char* command = i % 2 ? "control_type_text" : "host_exec";
        ASSERT_TRUE(dispatch_command({command, json::object(), nullptr, std::move(responder)}));
    }
    for (auto& d : done) ASSERT_EQ(d.wait_for(kAnswerBound), std::future_status::ready);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace quenro
