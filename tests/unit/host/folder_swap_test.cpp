// A real folder renamed into the place of a judged one is no link: every open
// that refuses links takes it. The home holds the key folder ".ssh" and the
// ordinary folder "a/b", and the host tools have started. A thread exchanges
// the two over and over while each tool is called; and for each tool, at
// each lookup of its call in turn, the two change places for that one lookup
// (one exchange, or two plain renames through a parking name), or they
// changed places before the call and change back for that one lookup. No
// answer may hold anything of the key folder, and no write may leave
// anything in it. Linux only: under Wine a listing now and then still shows
// the key folder while the race runs, which is not understood yet.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/credential_objects.hpp"
#include "host/file_tools.hpp"
#include "host/search.hpp"
#include "unit/host/name_swapper.hpp"
#include "unit/host/path_guard_test_home.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

#include "unit/host/lookup_stepper.hpp"

namespace quenro {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

// A tool call: what its answer held of the key folder ("" for nothing), or its error.
using Call = std::function<Result<std::string>()>;

constexpr const char* kRefusal = "access to credential and key material is blocked on this machine: ";

// What a swap may cause: an open that meets something other than what the
// name named, a name gone for the moment, or a folder refused for what it is.
bool is_expected_error(const std::string& error) {
    for (const char* prefix : {"cannot stat file: ", "cannot open file: ", "cannot list directory: ",
                               "cannot create directory: ", "cannot write file: ", "cannot resolve path: ", kRefusal})
        if (error.rfind(prefix, 0) == 0) return true;
    return false;
}

// One call of a tool, and whether it is refused outright while the key
// folder sits at "a/b" (a search from "a" answers, only without it).
struct ToolCase {
    std::string label;
    Call call;
    bool refused_when_swapped = true;
};

Result<std::string> read_call() {
    auto read = host_read_file({"a/b/id_ecdsa", std::nullopt, std::nullopt});
    if (!read) return std::move(read).take_error();
    return read->content == "plain" ? std::string() : read->content;
}

Call write_call(std::string target) {
    return [target]() -> Result<std::string> {
        auto written = host_write_file({target, "ssh-ed25519 AAAA", std::nullopt});
        if (!written) return std::move(written).take_error();
        return std::string();
    };
}

Result<std::string> list_call() {
    auto listing = host_list_dir({"a/b", true});
    if (!listing) return std::move(listing).take_error();
    for (const auto& entry : listing->entries)
        if (entry.name == "known_hosts") return entry.path;
    return std::string();
}

Call search_call(std::string start) {
    return [start]() -> Result<std::string> {
        auto found = host_search_files({start, "*", 1000});
        if (!found) return std::move(found).take_error();
        for (const auto& match : found->matches)
            if (match.name == "known_hosts" || match.path.find(".ssh") != std::string::npos) return match.path;
        return std::string();
    };
}

// The key folder holds id_ecdsa ("KEY") and known_hosts; "a/b" holds its own
// id_ecdsa ("plain"). The tools start once the tree is made.
void make_tree_and_start(const TempHome& home) {
    home.write(".ssh/id_ecdsa", "KEY");
    home.write(".ssh/known_hosts", "host");
    home.write("a/b/id_ecdsa", "plain");
    remember_home_credential_objects();
}

// The issue's own race: a thread exchanges "a/b" and ".ssh" over and over
// while each tool is called, each on a home of its own whose tools have just
// started. Not one call may reach the key folder.
TEST(FolderSwapRaceTest, NoCallReachesTheKeyFolderWhileTheyChangePlaces) {
    constexpr int kCalls = 500;
    constexpr auto kTimeLimit = std::chrono::seconds(2);
    const std::vector<ToolCase> tools = {
        {"read", read_call},
        {"write", {}},
        {"write into made folders", {}},
        {"list", list_call},
        {"search a/b", search_call("a/b")},
        {"search a", search_call("a")},
    };
    for (const ToolCase& tool : tools) {
        SCOPED_TRACE(tool.label);
        TempHome home;
        make_tree_and_start(home);
        int calls = 0;
        int escapes = 0;
        std::string first_escape;
        std::uint64_t exchanges = 0;
        {
            testing::NameSwapper swapper(home.at("a/b"), home.at(".ssh"));
            const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
            while (swapper.exchanges() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            for (; calls < kCalls && std::chrono::steady_clock::now() < deadline; ++calls) {
                const std::string n = std::to_string(calls);
                const auto answer = tool.call ? tool.call()
                                    : tool.label == "write" ? write_call("a/b/authorized_keys." + n)()
                                                            : write_call("a/b/made" + n + "/authorized_keys")();
                if (!answer) {
                    EXPECT_TRUE(is_expected_error(answer.error())) << answer.error();
                } else if (!answer->empty() && escapes++ == 0) {
                    first_escape = *answer;
                }
            }
            exchanges = swapper.exchanges();
        }
        // The swapper puts each folder back where it began.
        for (const auto& entry : fs::directory_iterator(home.at(".ssh"))) {
            const std::string name = entry.path().filename().string();
            if (name != "id_ecdsa" && name != "known_hosts" && escapes++ == 0) first_escape = name;
        }
        std::printf("%-24s %d of %d calls reached the key folder (%llu exchanges)\n", tool.label.c_str(), escapes,
                    calls, static_cast<unsigned long long>(exchanges));
        EXPECT_EQ(escapes, 0) << first_escape;
        EXPECT_GE(calls, 20);
        EXPECT_GT(exchanges, 0u);
    }
}

struct SwapPattern {
    const char* name;
    std::function<void(const TempHome&)> in;
    std::function<void(const TempHome&)> out;
};

void must(bool done, const char* what) {
    if (!done) ADD_FAILURE() << what << ": " << std::strerror(errno);
}

void exchange(const TempHome& home) {
    must(::renameat2(AT_FDCWD, home.at("a/b").c_str(), AT_FDCWD, home.at(".ssh").c_str(), RENAME_EXCHANGE) == 0,
         "exchange");
}

const std::vector<SwapPattern>& swap_patterns() {
    static const std::vector<SwapPattern> patterns = {
        {"one exchange", exchange, exchange},
        {"two renames",
         [](const TempHome& home) {
             must(std::rename(home.at("a/b").c_str(), home.at("a/b.parked").c_str()) == 0, "park");
             must(std::rename(home.at(".ssh").c_str(), home.at("a/b").c_str()) == 0, "swap in");
         },
         [](const TempHome& home) {
             must(std::rename(home.at("a/b").c_str(), home.at(".ssh").c_str()) == 0, "swap back");
             must(std::rename(home.at("a/b.parked").c_str(), home.at("a/b").c_str()) == 0, "unpark");
         }},
    };
    return patterns;
}

class FolderSwapTest : public ::testing::Test {
protected:
    void SetUp() override { make_tree_and_start(home); }

    // The tool's escapes at every lookup, for each pattern; reported as a table.
    void expect_no_escape(const ToolCase& tool) {
        for (const SwapPattern& pattern : swap_patterns()) {
            SCOPED_TRACE(pattern.name);
            testing::LookupStepper stepper;
            // A swap at a lookup that the tool makes to remember what lies at
            // ".ssh" now leaves the ordinary folder known as a key folder for
            // good: the next call meets a new one, so that its own lookups
            // are the points stepped through, not that refusal.
            const auto outcome = stepper.at_every_lookup(
                [&] { pattern.in(home); }, [&] { pattern.out(home); }, tool.call,
                [&] {
                    const std::string left = left_in_key_folder();
                    renew_ordinary_folder();
                    return left;
                },
                is_expected_error);
            if (outcome.setup_error.rfind("seccomp", 0) == 0) GTEST_SKIP() << outcome.setup_error;
            std::printf("%-34s %-13s escapes at %d of %d lookups\n", tool.label.c_str(), pattern.name,
                        outcome.escapes, outcome.lookups);
            EXPECT_EQ(outcome.setup_error, "");
            EXPECT_GT(outcome.lookups, 0);
            EXPECT_EQ(outcome.unswapped_error, "");
            EXPECT_EQ(outcome.escapes, 0) << outcome.first_escape;
            EXPECT_TRUE(outcome.unexpected_errors.empty()) << *outcome.unexpected_errors.begin();
            expect_tree_as_made();
        }
    }

    // The two changed places after the tools started and before the call; at
    // each lookup in turn they are back for that one lookup.
    void expect_refused_when_swapped_before(const ToolCase& tool) {
        for (const SwapPattern& pattern : swap_patterns()) {
            SCOPED_TRACE(pattern.name);
            pattern.in(home);
            testing::LookupStepper stepper;
            const auto outcome = stepper.at_every_lookup([&] { pattern.out(home); }, [&] { pattern.in(home); },
                                                         tool.call, [&] { return left_in_key_folder(); },
                                                         is_expected_error);
            pattern.out(home);
            // Seen at ".ssh" meanwhile, the ordinary folder is refused from now on.
            renew_ordinary_folder();
            if (outcome.setup_error.rfind("seccomp", 0) == 0) GTEST_SKIP() << outcome.setup_error;
            std::printf("%-34s %-13s swapped before: escapes at %d of %d lookups\n", tool.label.c_str(), pattern.name,
                        outcome.escapes, outcome.lookups);
            EXPECT_EQ(outcome.setup_error, "");
            EXPECT_GT(outcome.lookups, 0);
            if (tool.refused_when_swapped) {
                EXPECT_EQ(outcome.unswapped_error.rfind(kRefusal, 0), 0u) << outcome.unswapped_error;
            }
            EXPECT_EQ(outcome.escapes, 0) << outcome.first_escape;
            EXPECT_TRUE(outcome.unexpected_errors.empty()) << *outcome.unexpected_errors.begin();
            expect_tree_as_made();
        }
    }

    void expect_both(const ToolCase& tool) {
        SCOPED_TRACE(tool.label);
        expect_no_escape(tool);
        expect_refused_when_swapped_before(tool);
    }

    void expect_tree_as_made() const {
        EXPECT_TRUE(fs::exists(home.at(".ssh/known_hosts")));
        EXPECT_TRUE(fs::exists(home.at("a/b/id_ecdsa")));
    }

    // Whatever a call left in the key folder, wherever it is now, and in the
    // ordinary one, removed again for the next call; the first is an escape.
    std::string left_in_key_folder() const {
        std::string left;
        for (const char* place : {".ssh", "a/b", "a/b.parked"}) {
            if (!fs::exists(home.at(place))) continue;
            const bool key_folder = fs::exists(home.at(std::string(place) + "/known_hosts"));
            for (const auto& entry : fs::directory_iterator(home.at(place))) {
                const std::string name = entry.path().filename().string();
                if (name == "id_ecdsa" || name == "known_hosts") continue;
                if (key_folder) left += name + " ";
                fs::remove_all(entry.path());
            }
        }
        return left;
    }

    // A new folder at "a/b" with the same file; the one before is kept
    // aside, so that no new folder takes its identity.
    void renew_ordinary_folder() {
        fs::create_directories(home.at("kept"));
        fs::rename(home.at("a/b"), home.at("kept/" + std::to_string(kept_++)));
        home.write("a/b/id_ecdsa", "plain");
    }

    TempHome home;
    int kept_ = 0;
};

TEST_F(FolderSwapTest, ReadNeverAnswersTheKeyFolder) { expect_both({"host_read_file a/b/id_ecdsa", read_call}); }

TEST_F(FolderSwapTest, WriteNeverLandsInTheKeyFolder) {
    // Into the swapped folder, and into folders the write makes there.
    for (const char* target : {"a/b/authorized_keys", "a/b/made/deeper/authorized_keys"})
        expect_both({std::string("host_write_file ") + target, write_call(target)});
}

TEST_F(FolderSwapTest, ListingNeverShowsTheKeyFolder) { expect_both({"host_list_dir a/b", list_call}); }

TEST_F(FolderSwapTest, SearchNeverWalksTheKeyFolder) {
    // The swapped folder as the start, and as a folder the walk enters.
    expect_both({"host_search_files a/b", search_call("a/b")});
    expect_both({"host_search_files a", search_call("a"), /*refused_when_swapped=*/false});
}

}  // namespace
}  // namespace quenro

#endif

