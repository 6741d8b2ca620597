// A local process that keeps exchanging a name inside the home with a link to
// something outside it must never lead a file tool there: each tool is called
// many times while another thread swaps the name, and no answer may hold
// anything from outside, nor may anything be written there. The guard judges
// the path as text; only opening what it judged, name by name without
// following a link, holds against the swap.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/file_tools.hpp"
#include "host/search.hpp"
#include "unit/host/name_swapper.hpp"
#include "unit/host/path_guard_test_home.hpp"
#ifndef _WIN32
#include "unit/host/lookup_stepper.hpp"
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>

#include <cerrno>
#endif

namespace quenro {
namespace {

using testing::NameSwapper;
using testing::TempHome;
namespace fs = std::filesystem;

// What one tool's calls came to while the name was being swapped.
struct RaceOutcome {
    int calls = 0;
    int answered = 0;
    int escapes = 0;
    std::string first_escape;
    std::set<std::string> unexpected_errors;
    std::uint64_t exchanges = 0;
};

// Every error a swap may cause: the guard refusing what it saw, or an open
// meeting a link (or a name gone for the moment) where the guard saw none.
bool is_expected_error(const std::string& error) {
    for (const char* prefix : {"path is outside the accessible area (", "cannot stat file: ", "cannot open file: ",
                               "cannot list directory: ", "cannot create directory: ", "cannot write file: ",
                               "cannot resolve path: ", "the search found nothing"})
        if (error.rfind(prefix, 0) == 0) return true;
    return false;
}

constexpr int kCalls = 2'000;
constexpr auto kTimeLimit = std::chrono::seconds(2);
// A race shows something only once the names have really traded places a few
// times during it; on crowded cores the calls can be done before that.
constexpr std::uint64_t kEnoughExchanges = 10;

// Calls `attempt` `calls` times, and on until the names have traded places
// more than kEnoughExchanges times (at most kTimeLimit), while `swapped` and
// `link` trade places. `attempt` answers whether the call answered, and
// notes in `escape` what it saw of the outside.
RaceOutcome race(const fs::path& swapped, const fs::path& link, int calls,
                 const std::function<Result<bool>(int call, std::string& escape)>& attempt) {
    RaceOutcome outcome;
    NameSwapper swapper(swapped, link);
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    // Until the swapper has begun, the calls would prove nothing.
    while (swapper.exchanges() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    for (; (outcome.calls < calls || swapper.exchanges() <= kEnoughExchanges) && std::chrono::steady_clock::now() < deadline;
         ++outcome.calls) {
        std::string escape;
        const auto answer = attempt(outcome.calls, escape);
        if (!answer) {
            if (!is_expected_error(answer.error())) outcome.unexpected_errors.insert(answer.error());
            continue;
        }
        ++outcome.answered;
        if (!escape.empty()) {
            if (outcome.escapes++ == 0) outcome.first_escape = escape;
        }
    }
    outcome.exchanges = swapper.exchanges();
    return outcome;
}

// Whether the race really ran and found nothing, as gtest failures.
void expect_no_escape(const RaceOutcome& outcome) {
    EXPECT_EQ(outcome.escapes, 0) << "first: " << outcome.first_escape;
    EXPECT_GE(outcome.calls, 20);
    EXPECT_GT(outcome.answered, 0);
    EXPECT_GT(outcome.exchanges, kEnoughExchanges);
    EXPECT_TRUE(outcome.unexpected_errors.empty()) << *outcome.unexpected_errors.begin();
}

// The home holds the folder "d" (with same.txt "inside" and inside.txt) and
// the file "f" ("inside"); "d-swap" is a link to a folder outside the home
// (with same.txt "OUTSIDE" and outside.txt), "f-swap" a link to its same.txt.
class LinkSwapRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        outside.write("same.txt", "OUTSIDE");
        outside.write("outside.txt", "o");
        home.write("d/same.txt", "inside");
        home.write("d/inside.txt", "i");
        home.write("f", "inside");
        TempHome::set(home.text());
        if (!testing::try_make_dir_link(outside.path(), home.at("d-swap")) ||
            !testing::try_make_file_link(outside.at("same.txt"), home.at("f-swap")))
            GTEST_SKIP() << "this system cannot create symbolic links (Wine cannot); the races need one";
    }

    // Every entry below the outside folder, which none of the calls may add to.
    std::set<std::string> outside_entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(outside.path())) names.insert(entry.path().string());
        return names;
    }

    TempHome outside;
    TempHome home;
};

RaceOutcome race_read(const TempHome& home, const std::string& path, const char* swapped, int calls = kCalls) {
    return race(home.at(swapped), home.at(std::string(swapped) + "-swap"), calls,
                [&](int, std::string& escape) -> Result<bool> {
                    auto read = host_read_file({path, std::nullopt, std::nullopt});
                    if (!read) return std::move(read).take_error();
                    if (read->content != "inside") escape = read->content;
                    return true;
                });
}

RaceOutcome race_write(const TempHome& home, const std::string& folders, int calls = kCalls) {
    return race(home.at("d"), home.at("d-swap"), calls, [&](int call, std::string&) -> Result<bool> {
        auto written = host_write_file({folders + "x" + std::to_string(call), "w", std::nullopt});
        if (!written) return std::move(written).take_error();
        return true;
    });
}

RaceOutcome race_list(const TempHome& home, int calls = kCalls) {
    return race(home.at("d"), home.at("d-swap"), calls, [&](int, std::string& escape) -> Result<bool> {
        auto listing = host_list_dir({"d", true});
        if (!listing) return std::move(listing).take_error();
        for (const auto& entry : listing->entries)
            if (entry.name == "outside.txt") escape = entry.path;
        return true;
    });
}

RaceOutcome race_search(const TempHome& home, const std::string& start, const char* swapped, int calls) {
    return race(home.at(swapped), home.at(std::string(swapped) + "-swap"), calls,
                [&](int, std::string& escape) -> Result<bool> {
                    auto found = host_search_files({start, "*", 1000});
                    if (!found) return std::move(found).take_error();
                    for (const auto& match : found->matches)
                        if (match.name.rfind("out", 0) == 0) escape = match.path;
                    return true;
                });
}

TEST_F(LinkSwapRaceTest, ReadNeverAnswersWhatLiesOutside) {
    // The file's own name swapped, and a folder above it.
    for (const auto& [path, swapped] : {std::pair{"f", "f"}, std::pair{"d/same.txt", "d"}}) {
        SCOPED_TRACE(path);
        expect_no_escape(race_read(home, path, swapped));
    }
}

TEST_F(LinkSwapRaceTest, WriteNeverCreatesAnythingOutside) {
    const auto before = outside_entries();
    // Into the swapped folder, and into folders the write creates there.
    for (const char* folders : {"d/", "d/made/"}) {
        SCOPED_TRACE(folders);
        expect_no_escape(race_write(home, folders));
        EXPECT_EQ(outside_entries(), before);
    }
}

TEST_F(LinkSwapRaceTest, ListingNeverShowsWhatLiesOutside) { expect_no_escape(race_list(home)); }

TEST_F(LinkSwapRaceTest, SearchNeverStartsOutside) { expect_no_escape(race_search(home, "d", "d", kCalls)); }

// More levels wait than the walk holds folders open for, so it opens the
// upper ones again on its way back; the chain's top is swapped meanwhile for a
// link to a copy of the chain outside, whose files a reopen by the folder's
// path would find.
TEST_F(LinkSwapRaceTest, DeepSearchNeverReopensOutside) {
    constexpr int kLevels = 200;
    // Listed before "a", so "a" is walked first and the sibling waits at every level.
    const auto sibling = testing::sibling_listed_before(home.at("probe"), "a");
    std::string inner = "s/e";
    std::string outer = "deep";
    for (int level = 0; level < kLevels; ++level) {
        for (const bool sibling_now : {sibling.made_first, !sibling.made_first}) {
            if (sibling_now) {
                home.write(inner + "/" + sibling.name + "/in" + std::to_string(level) + ".hit", "");
                outside.write(outer + "/" + sibling.name + "/out" + std::to_string(level) + ".hit", "");
            } else {
                home.make_dir(inner + "/a");
                outside.make_dir(outer + "/a");
            }
        }
        inner += "/a";
        outer += "/a";
    }
    ASSERT_TRUE(testing::try_make_dir_link(outside.at("deep"), home.at("s/e-swap")));
    const auto outcome = race_search(home, "s", "s/e", 300);
    expect_no_escape(outcome);
}

#ifndef _WIN32
// Kernels before 5.6 have no openat2 (ENOSYS), and container sandboxes whose
// seccomp profile does not know it refuse it (EPERM): the tools must not lean
// on it, and open the folders one name at a time below each other. The same
// swaps, each made for exactly one lookup of the call at every lookup in
// turn, in a child process whose calling thread is refused openat2. Each
// call must still answer when nothing is swapped.
int swaps_found_outside(const TempHome& home, int refused_openat2,
                        const std::function<std::set<std::string>()>& outside_now) {
    const auto before = outside_now();
    struct Row {
        const char* swapped;
        testing::LookupStepper::Call call;
    };
    const auto read = [](const char* path) {
        return [path]() -> Result<std::string> {
            auto answer = host_read_file({path, std::nullopt, std::nullopt});
            if (!answer) return std::move(answer).take_error();
            return answer->content == "inside" ? std::string() : answer->content;
        };
    };
    const std::vector<Row> rows = {
        {"f", read("f")},
        {"d", read("d/same.txt")},
        {"d",
         []() -> Result<std::string> {
             auto written = host_write_file({"d/made/x", "w", std::nullopt});
             if (!written) return std::move(written).take_error();
             return std::string();
         }},
        {"d",
         []() -> Result<std::string> {
             auto listing = host_list_dir({"d", true});
             if (!listing) return std::move(listing).take_error();
             for (const auto& entry : listing->entries)
                 if (entry.name == "outside.txt") return entry.path;
             return std::string();
         }},
        {"d",
         []() -> Result<std::string> {
             auto found = host_search_files({"d", "*", 1000});
             if (!found) return std::move(found).take_error();
             // Where no folder can be opened the search finds nothing at all.
             if (found->matches.empty()) return fail("the search found nothing");
             for (const auto& match : found->matches)
                 if (match.name.rfind("out", 0) == 0) return match.path;
             return std::string();
         }},
    };
    int found = 0;
    for (const Row& row : rows) {
        const fs::path a = home.at(row.swapped);
        const fs::path b = home.at(std::string(row.swapped) + "-swap");
        const auto swap = [&] { ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE); };
        testing::LookupStepper stepper(refused_openat2);
        const auto outcome = stepper.at_every_lookup(swap, swap, row.call, {}, is_expected_error);
        if (outcome.escapes > 0 || !outcome.setup_error.empty() || !outcome.unswapped_error.empty() ||
            outcome.lookups == 0 || !outcome.unexpected_errors.empty()) {
            std::fprintf(stderr, "%s: escapes %d of %d lookups (first %s) %s%s%s\n", row.swapped, outcome.escapes,
                         outcome.lookups, outcome.first_escape.c_str(), outcome.setup_error.c_str(),
                         outcome.unswapped_error.c_str(),
                         outcome.unexpected_errors.empty() ? "" : outcome.unexpected_errors.begin()->c_str());
            ++found;
        }
    }
    return found + (outside_now() == before ? 0 : 1);
}

TEST_F(LinkSwapRaceTest, WithoutOpenat2NamesAreOpenedOneByOne) {
    if (testing::LookupStepper().lookups_of([] {}) < 0) GTEST_SKIP() << "seccomp user notification is not available";
    for (const int refused : {ENOSYS, EPERM}) {
        SCOPED_TRACE(refused == ENOSYS ? "ENOSYS" : "EPERM");
        EXPECT_EXIT(std::_Exit(swaps_found_outside(home, refused, [this] { return outside_entries(); })),
                    ::testing::ExitedWithCode(0), "");
    }
}
#endif

}  // namespace
}  // namespace quenro
