// A real folder renamed into the place of a judged one is no link: every open
// that refuses links takes it. The home holds the key folder ".ssh" and the
// ordinary folder "a/b"; for each tool, at each lookup of its call in turn,
// the two change places for that one lookup (one exchange, or two plain
// renames through a parking name). No answer may hold anything of the key
// folder, and no write may leave anything in it.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/file_tools.hpp"
#include "host/search.hpp"
#include "unit/host/lookup_stepper.hpp"
#include "unit/host/path_guard_test_home.hpp"

namespace quenro {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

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

// What a swap may cause: an open that meets something other than what the
// name named, or a name gone for the moment.
bool is_expected_error(const std::string& error) {
    for (const char* prefix : {"cannot stat file: ", "cannot open file: ", "cannot list directory: ",
                               "cannot create directory: ", "cannot write file: ", "cannot resolve path: "})
        if (error.rfind(prefix, 0) == 0) return true;
    return false;
}

// The key folder holds id_ecdsa ("KEY") and known_hosts; "a/b" holds its own
// id_ecdsa ("plain").
class FolderSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.write(".ssh/id_ecdsa", "KEY");
        home.write(".ssh/known_hosts", "host");
        home.write("a/b/id_ecdsa", "plain");
    }

    // The tool's escapes at every lookup, for each pattern; reported as a table.
    void expect_no_escape(const char* tool, const testing::LookupStepper::Call& call,
                          const testing::LookupStepper::Check& check = {}) {
        for (const SwapPattern& pattern : swap_patterns()) {
            SCOPED_TRACE(pattern.name);
            testing::LookupStepper stepper;
            const auto outcome = stepper.at_every_lookup([&] { pattern.in(home); }, [&] { pattern.out(home); }, call,
                                                         check, is_expected_error);
            if (!outcome.setup_error.empty()) GTEST_SKIP() << outcome.setup_error;
            std::printf("%-28s %-13s escapes at %d of %d lookups\n", tool, pattern.name, outcome.escapes,
                        outcome.lookups);
            EXPECT_GT(outcome.lookups, 0);
            EXPECT_EQ(outcome.unswapped_error, "");
            EXPECT_EQ(outcome.escapes, 0) << outcome.first_escape;
            EXPECT_TRUE(outcome.unexpected_errors.empty()) << *outcome.unexpected_errors.begin();
            // The tree is as it was made.
            EXPECT_TRUE(fs::exists(home.at(".ssh/known_hosts")));
            EXPECT_TRUE(fs::exists(home.at("a/b/id_ecdsa")));
        }
    }

    // Whatever the call left in the key folder, removed again for the next call.
    std::string left_in_key_folder() const {
        std::string left;
        for (const auto& entry : fs::directory_iterator(home.at(".ssh"))) {
            const std::string name = entry.path().filename().string();
            if (name == "id_ecdsa" || name == "known_hosts") continue;
            left += name + " ";
            fs::remove_all(entry.path());
        }
        return left;
    }

    TempHome home;
};

TEST_F(FolderSwapTest, ReadNeverAnswersTheKeyFolder) {
    expect_no_escape("host_read_file a/b/id_ecdsa", []() -> Result<std::string> {
        auto read = host_read_file({"a/b/id_ecdsa", std::nullopt, std::nullopt});
        if (!read) return std::move(read).take_error();
        return read->content == "plain" ? std::string() : read->content;
    });
}

TEST_F(FolderSwapTest, WriteNeverLandsInTheKeyFolder) {
    for (const char* target : {"a/b/authorized_keys", "a/b/made/deeper/authorized_keys"}) {
        SCOPED_TRACE(target);
        expect_no_escape(
            target,
            [&]() -> Result<std::string> {
                auto written = host_write_file({target, "ssh-ed25519 AAAA", std::nullopt});
                if (!written) return std::move(written).take_error();
                return std::string();
            },
            [&] {
                std::error_code ignored;
                fs::remove_all(home.at("a/b/authorized_keys"), ignored);
                fs::remove_all(home.at("a/b/made"), ignored);
                return left_in_key_folder();
            });
    }
}

TEST_F(FolderSwapTest, ListingNeverShowsTheKeyFolder) {
    expect_no_escape("host_list_dir a/b", []() -> Result<std::string> {
        auto listing = host_list_dir({"a/b", true});
        if (!listing) return std::move(listing).take_error();
        for (const auto& entry : listing->entries)
            if (entry.name == "known_hosts") return entry.path;
        return std::string();
    });
}

TEST_F(FolderSwapTest, SearchNeverWalksTheKeyFolder) {
    // The swapped folder as the start, and as a folder the walk enters.
    for (const char* start : {"a/b", "a"}) {
        SCOPED_TRACE(start);
        expect_no_escape(start, [&]() -> Result<std::string> {
            auto found = host_search_files({start, "*", 1000});
            if (!found) return std::move(found).take_error();
            for (const auto& match : found->matches)
                if (match.name == "known_hosts" || match.path.find(".ssh") != std::string::npos) return match.path;
            return std::string();
        });
    }
}

}  // namespace
}  // namespace quenro

#endif
