/*
 * Tests which addresses the opener accepts and what it does with them, at three levels. The scope
 * matcher is called directly with patterns and addresses. The plugin's commands run against a
 * shell script named xdg-open, placed first on PATH, that logs its arguments to a file the test
 * then reads. The plugin's click script runs in Node against a small imitation of the browser,
 * with its decisions returned as JSON and compared row by row.
 */
#include "shell/plugins/opener.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "unit/linux/plugins/plugin_call.hpp"

namespace quenro {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kScope{"mailto:*", "tel:*", "http://*", "https://*"};

TEST(OpenerScope, AllowsMailTelephoneAndWebOnly) {
    struct Case {
        const char* address;
        bool allowed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"https://quenro.dev/changelog", true},
             {"http://127.0.0.1:8787/changelog?x=1#y", true},
             {"mailto:team@quenro.dev", true},
             {"tel:+49301234567", true},
             {"https://", true},
             {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},
             {"ftp://example.com", false},
             {"https:/example.com", false},
             {" https://example.com", false},
             {"xhttps://example.com", false},
             {"HTTPS://EXAMPLE.COM", false},
             {"mailto", false},
             {"", false},
         })
        EXPECT_EQ(opener_scope_allows(kScope, c.address), c.allowed) << c.address;
}

TEST(OpenerScope, GlobStarMatchesAnyRun) {
    EXPECT_TRUE(opener_scope_allows({"a*b*c"}, "aXXbYYc"));
    EXPECT_TRUE(opener_scope_allows({"a*b*c"}, "abc"));
    // The text has to be used up as well: without a final "c" the pattern fails, although both
    // stars could match.
    EXPECT_FALSE(opener_scope_allows({"a*b*c"}, "aXXbYY"));
    EXPECT_TRUE(opener_scope_allows({"*"}, ""));
    // An empty scope allows nothing.
    EXPECT_FALSE(opener_scope_allows({}, "https://x"));
}

// A stand-in for the system's URL handler on PATH that records its arguments.
class OpenerPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, which is why TearDown removes the directory.
        dir_ = fs::temp_directory_path() / ("quenro-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        log_ = dir_ / "opened.txt";
        std::ofstream script(dir_ / "xdg-open");
        // The log is written under another name and then moved into place, so once `log_` exists
        // it is complete and opened() cannot read half of it. Each argument gets its own bracketed
        // line, which makes the number of arguments visible.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log_.string() << ".part'\n"
               << "mv '" << log_.string() << ".part' '" << log_.string() << "'\n";
        // Closed before use: the text must reach the disk, and Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
        // Copied into a string because the pointer from `getenv` may not survive the `setenv` that
        // follows. The new directory goes in front, so the script is found before an installed
        // xdg-open.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);

        shell::AppContext context;
        context.capabilities.opener_scope = kScope;
        app_ = std::make_shared<shell::AppHandle>(std::make_shared<const shell::AppContext>(context));
    }
    // PATH belongs to the whole process, so it is put back for the tests that follow.
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(dir_);
    }

    // Runs one command on a newly made plugin and waits for its answer. When none arrives, the
    // test is marked as failed and a default answer is returned, so the caller can go on.
    test::Answer call(const std::string& command, nlohmann::json arguments) {
        test::AnswerBox box;
        make_opener_plugin().handle(test::plugin_call(command, std::move(arguments), app_, box));
        auto answer = box.wait();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(test::Answer{});
    }

    // Polls every 20 ms until the log appears or the limit passes. A successful call returns
    // early, so its limit can be generous; a test that expects nothing waits the full time, so its
    // limit is short.
    std::optional<std::string> opened(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(log_)) {
                std::ifstream in(log_);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    fs::path dir_, log_;
    std::string old_path_;
    std::shared_ptr<shell::AppHandle> app_;
};

TEST_F(OpenerPlugin, HandsTheAddressToTheSystemHandlerAsOneArgument) {
    const std::string address = "https://example.com/a b;$(touch /tmp/x)'\"&c=`id`";
    test::Answer answer = call("open_url", {{"url", address}});
    EXPECT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(opened(std::chrono::seconds(10)), "[" + address + "]\n");
}

TEST_F(OpenerPlugin, RefusesAddressesOutsideTheScopeAndStartsNothing) {
    // "-h" has no scheme, and a handler could take it for an option instead of an address.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h"}) {
        test::Answer answer = call("open_url", {{"url", address}});
        EXPECT_FALSE(answer.ok) << address;
        EXPECT_NE(answer.value.get<std::string>().find("not allowed"), std::string::npos) << answer.value;
    }
    EXPECT_EQ(opened(std::chrono::milliseconds(300)), std::nullopt);
}

TEST_F(OpenerPlugin, RejectsBadArgumentsAndUnsupportedCommands) {
    // In turn: an object without `url`, a `url` that is not a string, and no object at all. The
    // error has to name the argument in each case.
    for (const nlohmann::json& arguments : {nlohmann::json::object(), nlohmann::json{{"url", 5}}, nlohmann::json()}) {
        test::Answer answer = call("open_url", arguments);
        EXPECT_FALSE(answer.ok);
        EXPECT_NE(answer.value.get<std::string>().find("`url`"), std::string::npos) << answer.value;
    }
    // Even with proper arguments these two commands must answer with a failure and start nothing.
    EXPECT_FALSE(call("reveal_item_in_dir", {{"path", "/tmp"}}).ok);
    EXPECT_FALSE(call("open_path", {{"path", "/tmp"}}).ok);
    EXPECT_EQ(opened(std::chrono::milliseconds(100)), std::nullopt);
}

TEST_F(OpenerPlugin, SaysWhenNoSystemHandlerIsInstalled) {
    ::setenv("PATH", dir_.string().c_str(), 1);
    // PATH now holds just this directory, so removing the script leaves no handler to be found,
    // whatever the machine has installed.
    fs::remove(dir_ / "xdg-open");
    test::Answer answer = call("open_url", {{"url", "https://example.com"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "cannot open the address: xdg-open was not found on PATH");
}

// The link-click script runs in Node against a minimal window: just enough
// DOM for the rule to see links, targets, buttons and modifier keys.
TEST(OpenerLinkClickScript, SendsOnlyNewWindowLinksOfTheFourSchemesToTheOpener) {
    struct Case {
        const char* href;
        const char* target;
        int button;
        // The script below compares the whole text, so a row can press one key at most; "ctrl
        // shift" would press none.
        const char* keys;  // any of "ctrl", "shift", "meta", "alt"
        bool taken_before;
        // Stands for two things checked together: the click's default action is prevented, and the
        // opener is called exactly once with `href`.
        bool opened;
    };
    const Case cases[] = {
        {"https://quenro.dev/changelog", "_blank", 0, "", false, true},
        {"http://example.com/", "_BLANK", 0, "", false, true},
        {"mailto:team@quenro.dev", "_blank", 0, "", false, true},
        {"tel:+49301234567", "_blank", 0, "", false, true},
        {"https://example.com/", "", 0, "ctrl", false, true},
        {"https://example.com/", "", 0, "shift", false, true},
        {"https://example.com/", "", 0, "", false, false},          // same window: the web view navigates
        {"https://example.com/", "_self", 0, "", false, false},
        {"https://example.com/", "_blank", 1, "", false, false},    // middle button
        {"https://example.com/", "_blank", 0, "meta", false, false},
        {"https://example.com/", "_blank", 0, "alt", false, false},
        {"https://example.com/", "_blank", 0, "", true, false},     // the page handled it
        {"file:///etc/passwd", "_blank", 0, "", false, false},
        {"javascript:void(0)", "_blank", 0, "ctrl", false, false},
        {"quenro://app/index.html", "_blank", 0, "", false, false},
    };
    // The rows keep their order through Node and back, because results are matched to cases by
    // index.
    nlohmann::json table = nlohmann::json::array();
    for (const Case& c : cases)
        table.push_back({{"href", c.href}, {"target", c.target}, {"button", c.button}, {"keys", c.keys},
                         {"takenBefore", c.taken_before}});

    fs::path dir = fs::temp_directory_path() / ("quenro-opener-js-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed streams close at the end of their statements, so both files are complete before
    // Node starts.
    std::ofstream(dir / "cases.json") << table.dump();
    // The order of the three parts matters: the imitation window must exist before the plugin's
    // script registers its click listener, and the cases are replayed after that. The link sits
    // between two other objects in `composedPath`, so the script has to search the path for it.
    // `prevented` is kept apart from `defaultPrevented`, so a click the page already handled is
    // not counted as taken by the script. `calls` is emptied for each case and copied into its
    // result.
    std::ofstream(dir / "run.js") << R"JS(
const fs = require("fs");
class HTMLAnchorElement { constructor(href, target) { this.href = href; this.target = target; } }
globalThis.HTMLAnchorElement = HTMLAnchorElement;
globalThis.window = globalThis;
const listeners = [];
window.addEventListener = (type, listener) => { if (type === "click") listeners.push(listener); };
const calls = [];
window.__QUENRO_SHELL__ = { invoke: (name, args) => { calls.push({ name, args }); return Promise.resolve(null); } };
)JS" << make_opener_plugin().init_script
                                 << R"JS(
const cases = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const results = cases.map((c) => {
  calls.length = 0;
  const event = {
    defaultPrevented: c.takenBefore, button: c.button,
    ctrlKey: c.keys === "ctrl", shiftKey: c.keys === "shift", metaKey: c.keys === "meta", altKey: c.keys === "alt",
    composedPath: () => [{}, new HTMLAnchorElement(c.href, c.target), {}],
    preventDefault() { this.defaultPrevented = true; this.prevented = true; },
  };
  for (const listener of listeners) listener(event);
  return { prevented: !!event.prevented, calls: calls.slice() };
});
process.stdout.write(JSON.stringify(results));
)JS";
    std::string command = "node " + (dir / "run.js").string() + " " + (dir / "cases.json").string();
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
    // Closing the pipe waits for Node to end, so the directory is not removed under it.
    pipe.reset();
    fs::remove_all(dir);

    // With exceptions switched off, bad or empty output gives a value that is not an array. If
    // Node cannot be started, the next line therefore fails and shows the output.
    nlohmann::json results = nlohmann::json::parse(output, nullptr, false);
    ASSERT_TRUE(results.is_array()) << output;
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.href) + " target=" + c.target + " keys=" + c.keys);
        EXPECT_EQ(results[i]["prevented"], c.opened);
        if (c.opened) {
            // A list holding one object, so a second call for the same click would fail the
            // comparison too.
            nlohmann::json expected = {{{"name", "plugin:opener|open_url"}, {"args", {{"url", c.href}}}}};
            EXPECT_EQ(results[i]["calls"], expected);
        } else {
            EXPECT_TRUE(results[i]["calls"].empty());
        }
    }
}

}  // namespace
}  // namespace quenro
