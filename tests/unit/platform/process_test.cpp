/*
 * Checks how programs are found along PATH, how one is run with its exit code and output captured,
 * and what error comes back when one cannot be started. The search tests put probe files in
 * folders of a temporary home and point PATH at them for the length of the test. The run tests use
 * the system's own shell instead.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "unit/host/path_guard_test_home.hpp"
#include "platform/run_and_capture.hpp"
#include "support/scoped_env.hpp"

namespace quenro::platform {
namespace {

using quenro::testing::ScopedEnv;
using quenro::testing::TempHome;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kListSeparator = ";";
const std::string kSuffix = ".exe";
#else
constexpr const char* kListSeparator = ":";
const std::string kSuffix;
#endif

class ExecutableSearchTest : public ::testing::Test {
protected:
    // Answers with the full path of the file, for comparison with what the search finds. The
    // suffix is part of the file name, while the tests search for the bare name.
    fs::path make_program(const std::string& folder, bool executable = true) {
        const fs::path file = home.write(folder + "/quenro-probe" + kSuffix, "#!/bin/sh\nexit 0\n");
        fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        return file;
    }
    TempHome home;
};

TEST_F(ExecutableSearchTest, TakesTheFirstPathFolderThatHoldsIt) {
    make_program("second");
    const fs::path first = make_program("first");
    home.make_dir("none");
    // With ":" as separator this reads ":none::first:second". The empty entries and the folder
    // without the program must be passed over, and "first" must win by its place in PATH though
    // "second" was filled earlier.
    ScopedEnv path("PATH", std::string(kListSeparator) + home.text_at("none") + kListSeparator + kListSeparator +
                               home.text_at("first") + kListSeparator + home.text_at("second"));
    const auto found = find_executable("quenro-probe");
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(*found, first);
}

TEST_F(ExecutableSearchTest, ReportsAMissingProgram) {
    ScopedEnv path("PATH", home.text());
    const auto found = find_executable("quenro-no-such-program");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), "program not found");
    ScopedEnv no_path("PATH", std::nullopt);
    EXPECT_EQ(find_executable("quenro-no-such-program").error(), "program not found");
}

#ifndef _WIN32
TEST_F(ExecutableSearchTest, PassesOverFilesThatCannotRun) {
    // Readable and writable but not executable, and first in PATH: a search that only asked
    // whether the file exists would stop here.
    make_program("plain", false);
    const fs::path runnable = make_program("runnable");
    ScopedEnv path("PATH", home.text_at("plain") + ":" + home.text_at("runnable"));
    const auto found = find_executable("quenro-probe");
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(*found, runnable);
}
#endif

TEST(RunAndCapture, AnswersExitCodeAndStandardOutputOnly) {
#ifdef _WIN32
    // Arguments without blanks reach cmd unquoted, which it then reads as one line.
    const auto run = run_and_capture("cmd", {"/C", "echo", "out&", "echo", "err>&2&", "exit", "/b", "4"});
    const std::string expected = "out\r\n";
#else
    const auto run = run_and_capture("sh", {"-c", "echo out; echo err >&2; exit 4"});
    const std::string expected = "out\n";
#endif
    // An exit code other than 0 is still a successful run; an error is kept for a program that
    // could not be run.
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->exit_code, 4);
    EXPECT_EQ(run->stdout_text, expected);
}

TEST(RunAndCapture, FailsForAProgramThatIsNotThere) {
    const auto run = run_and_capture("quenro-no-such-program", {});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), "program not found");
}

TEST(SpawnChild, ReportsTheSystemErrorForAMissingProgram) {
    TempHome home;
    const auto spawned = spawn_child(SpawnRequest{home.at("missing" + kSuffix), {}, std::nullopt});
    ASSERT_FALSE(spawned.ok());
    // Only the marker is checked, since the system's message and number differ between platforms.
    EXPECT_NE(spawned.error().find("(os error "), std::string::npos) << spawned.error();
}

}  // namespace
}  // namespace quenro::platform
