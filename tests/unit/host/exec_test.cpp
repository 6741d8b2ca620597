/*
 * Runs real commands through host_exec and checks the exit code, both output streams, the
 * truncation and time-out flags, the error texts and how long the answer took. The fixture fills a
 * temporary home with prepared files, and commands name them by relative path because a run
 * without a workdir starts in that home. Commands and process helpers differ by platform, while
 * the table loops that check the answers are shared. The later tests look at what a run leaves
 * behind by comparing counts of processes, descriptors and threads before and after, so nothing
 * else may start or end such things in between.
 */
#include "host/exec.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "unit/host/path_guard_test_home.hpp"
#include "support/scoped_env.hpp"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#endif

namespace quenro {
namespace {

using testing::TempHome;
using Clock = std::chrono::steady_clock;

// U+FFFD, the replacement character, in UTF-8. Bytes that are not valid UTF-8 come back as this:
// the file holding a, FF, b, C3 is expected as a, U+FFFD, b, U+FFFD.
const std::string kFffd = "\xEF\xBF\xBD";
// Every answer must come within the time-out plus the runner's grace period;
// this much more is left for a slow machine.
constexpr auto kSlack = std::chrono::milliseconds(2500);

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

#ifdef _WIN32
// The stand-in powershell runs the text with cmd, which ends lines with CR LF.
const std::string kEol = "\r\n";
// The redirection keeps ping's own lines out of the answer, so the time-out rows can expect empty
// output.
const char* const kLongCommand = "ping -n 30 127.0.0.1 >NUL";
#else
const std::string kEol = "\n";
// Prints nothing and lasts far longer than the limits used with it plus kSlack, so an answer
// within the bound can only come from the time-out.
const char* const kLongCommand = "sleep 30";
// The shell reads its own argument list; the "exit" after it keeps the shell
// from handing its process over to tr.
const char* const kSeeOwnArguments = " \t tr '\\0' '|' </proc/$$/cmdline; exit  ";
#endif

// One command with the whole answer expected from it. Both streams are compared in full, so stray
// output fails a row just as missing output does.
struct RunCase {
    const char* name;
    std::string command;
    // In milliseconds. Rows without one hold commands that end by themselves, and the elapsed-time
    // check counts them as 0.
    std::optional<std::uint64_t> timeout;
    // -1 stands for a run ended by its time-out. On POSIX a shell ended by a signal gives 128 plus
    // the signal number, so SIGTERM (15) gives 143.
    std::int32_t exit_code;
    std::string stdout_text;
    std::string stderr_text;
    // One flag for both streams: it is expected true when only stdout was cut and stderr came
    // through whole.
    bool truncated;
    bool timed_out;
};

class HostExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Output with bytes that no shell echo can portably write comes from files.
        home.write("invalid.bin", "a\xFF" "b\xC3");
        // The cases expect 200,000 bytes back, so 100,000 are left over, more than a Linux pipe
        // holds by default. If reading stopped at the cap, the child would block on a full pipe
        // and never reach the "done" it prints afterwards.
        home.write("big.bin", repeat('x', 300'000));
        // The euro sign takes three bytes, E2 82 AC, and starts at byte 199,999. The cap of
        // 200,000 keeps only E2, which must turn into a single U+FFFD. The expected text is thus
        // 199,999 + 3 = 200,002 bytes long, a little over the cap.
        home.write("cut.bin", repeat('y', 199'999) + "\xE2\x82\xAC" + "tail");
        home.make_dir("sub");
    }
    TempHome home;
};

TEST_F(HostExecTest, RunsCommandsAndReportsWhatTheyDid) {
    // Set before the first run, because a child receives its copy of the environment when it
    // starts.
    testing::ScopedEnv variable("QUENRO_EXEC_TEST", "inherited");
    // The standard input rows prove that a command reads end of file at once: with an open input,
    // cat would wait and "end" would not be printed in time. The row with both streams over the
    // cap checks that each has its own allowance of 200,000 bytes.
    const std::vector<RunCase> cases = {
#ifdef _WIN32
        {"exit status", "exit 3", std::nullopt, 3, "", "", false, false},
        {"negative exit status", "exit -5", std::nullopt, -5, "", "", false, false},
        {"blanks around the command", "  echo hi", std::nullopt, 0, "hi" + kEol, "", false, false},
        {"both streams", "echo out&echo err>&2", std::nullopt, 0, "out" + kEol, "err" + kEol, false, false},
        {"quotes and backslashes reach the shell unchanged", "echo x \"a  b\" \\\\srv\\ \"tail\\\\\" end\\",
         std::nullopt, 0, "x \"a  b\" \\\\srv\\ \"tail\\\\\" end\\" + kEol, "", false, false},
        {"environment inherited", "echo %QUENRO_EXEC_TEST%", std::nullopt, 0, "inherited" + kEol, "", false, false},
        {"standard input is empty", "find \"x\"", std::nullopt, 1, "", "", false, false},
        {"invalid UTF-8", "type invalid.bin", std::nullopt, 0, "a" + kFffd + "b" + kFffd, "", false, false},
        {"cap, and the child goes on", "type big.bin&echo done>&2", std::nullopt, 0, repeat('x', 200'000),
         "done" + kEol, true, false},
        {"character cut at the cap", "type cut.bin", std::nullopt, 0, repeat('y', 199'999) + kFffd, "", true,
         false},
#else
        {"exit status", "exit 3", std::nullopt, 3, "", "", false, false},
        {"ended by a signal", "kill -TERM $$", std::nullopt, 128 + SIGTERM, "", "", false, false},
        {"blanks around the command", kSeeOwnArguments, std::nullopt, 0,
         std::string("/bin/sh|-c|") + kSeeOwnArguments + "|", "", false, false},
        {"both streams", "printf out; printf err >&2", std::nullopt, 0, "out", "err", false, false},
        {"text passed unchanged", "printf '%s|' \"a  b\" 'c\\d'", std::nullopt, 0, "a  b|c\\d|", "", false, false},
        {"environment inherited", "echo $QUENRO_EXEC_TEST", std::nullopt, 0, "inherited\n", "", false, false},
        {"standard input is empty", "cat; echo end", std::nullopt, 0, "end\n", "", false, false},
        {"invalid UTF-8", "cat invalid.bin", std::nullopt, 0, "a" + kFffd + "b" + kFffd, "", false, false},
        {"cap, and the child goes on", "cat big.bin; echo done >&2", std::nullopt, 0, repeat('x', 200'000),
         "done\n", true, false},
        {"character cut at the cap", "cat cut.bin", std::nullopt, 0, repeat('y', 199'999) + kFffd, "", true, false},
        {"both streams over the cap", "cat big.bin; cat big.bin >&2", std::nullopt, 0, repeat('x', 200'000),
         repeat('x', 200'000), true, false},
#endif
        {"time-out 0", kLongCommand, 0, -1, "", "", false, true},
        {"short time-out", kLongCommand, 300, -1, "", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto began = Clock::now();
        const auto result = host_exec(ExecInput{c.command, std::nullopt, c.timeout});
        const auto took = Clock::now() - began;
        // ASSERT leaves the test here on failure, since the lines below read a result that would
        // not exist.
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->exit_code, c.exit_code);
        EXPECT_EQ(result->stdout_text, c.stdout_text);
        EXPECT_EQ(result->stderr_text, c.stderr_text);
        EXPECT_EQ(result->truncated, c.truncated);
        EXPECT_EQ(result->timed_out, c.timed_out);
        // The 300 ms row must answer in under 2,800 ms, and a row without a time-out in under
        // 2,500 ms.
        EXPECT_LT(took, std::chrono::milliseconds(c.timeout.value_or(0)) + kSlack);
    }
}

#ifdef _WIN32
// In cmd, cd without an argument prints the current directory instead of changing it.
const char* const kPrintDirectory = "cd";
#else
const char* const kPrintDirectory = "pwd";
#endif

TEST_F(HostExecTest, StartsInTheHomeOrTheGuardedWorkdir) {
    struct Case {
        const char* name;
        std::optional<std::string> workdir;
        std::string expected;
    };
    // A relative workdir is taken from the home, not from the directory the test program runs in:
    // "sub" must print the home's own sub folder.
    const Case cases[] = {
        {"no workdir: the home directory", std::nullopt, home.text()},
        {"relative workdir", "sub", home.text_at("sub")},
        {"absolute workdir", home.text_at("sub"), home.text_at("sub")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = host_exec(ExecInput{kPrintDirectory, c.workdir, std::nullopt});
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->stdout_text, c.expected + kEol);
    }
}

TEST_F(HostExecTest, RefusesBeforeStartingAnything) {
#ifdef _WIN32
    const std::string outside = "C:\\";
    const std::string make_marker = "echo x> marker.txt";
    const std::string missing_dir_code = "(os error 267)";  // ERROR_DIRECTORY
#else
    const std::string outside = "/";
    // Leaves a file in whatever directory the command starts in, so a command that ran despite the
    // refusal can be found afterwards.
    const std::string make_marker = "touch marker.txt";
    const std::string missing_dir_code = "(os error 2)";  // ENOENT
#endif
    struct Case {
        const char* name;
        std::string command;
        std::optional<std::string> workdir;
        std::string error_start;
        // Left empty when the start says enough. The missing workdir uses both ends: the system's
        // wording in between is free, but the error code at the end is fixed.
        std::string error_end = "";
    };
    // The blank command ends in E3 80 80, the UTF-8 form of the ideographic space U+3000, so more
    // than ASCII blanks count as blank. Strings with a NUL are built with an explicit length, as
    // they would otherwise end at the NUL and test nothing.
    const Case cases[] = {
        {"blank command", " \t\n\xE3\x80\x80", std::nullopt, "command is required"},
        {"empty command", "", std::nullopt, "command is required"},
        {"empty workdir", make_marker, "", "path is required"},
        {"workdir outside the home", make_marker, outside, "path is outside the accessible area (" + home.text() + ")"},
        {"workdir climbing out", make_marker, "..", "path is outside the accessible area ("},
        {"missing workdir", make_marker, "missing", "could not start command: ", missing_dir_code},
        {"NUL inside the workdir", make_marker, std::string(".ssh\0", 5), "path holds a NUL character"},
        {"NUL inside the command", make_marker + std::string("\0 more", 6), std::nullopt,
         "could not start command: the command line holds a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = host_exec(ExecInput{c.command, c.workdir, std::nullopt});
        ASSERT_FALSE(result.ok());
        const std::string& error = result.error();
        EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << error;
        // The min keeps the subtraction from wrapping. A 10-character error against a 14-character
        // ending starts at 10 - 10 = 0 and simply compares unequal, where a wrapped position would
        // make substr throw. An empty ending takes the empty string at the very end and matches.
        EXPECT_EQ(error.substr(error.size() - std::min(error.size(), c.error_end.size())), c.error_end) << error;
    }
    // These are the places where a refused row could have run: the home, its parent for "..", and
    // the outside folder.
    for (const auto& where : {home.path(), home.path().parent_path(), std::filesystem::path(outside)})
        EXPECT_FALSE(std::filesystem::exists(where / "marker.txt")) << where;
}

TEST_F(HostExecTest, WithoutHomeNeedsAWorkdir) {
    // A missing home and an empty one must give the same error, so an empty text is not taken for
    // a directory.
    TempHome::set(std::nullopt);
    const auto result = host_exec(ExecInput{kPrintDirectory, std::nullopt, std::nullopt});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "cannot resolve the home directory");
    TempHome::set("");
    const auto empty = host_exec(ExecInput{kPrintDirectory, std::nullopt, std::nullopt});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "cannot resolve the home directory");
}

#ifdef _WIN32
// How many processes of this executable name exist right now.
int processes_named(const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // -1 cannot be mistaken for a count, since counts start at 0.
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is filled in first.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, name) == 0) ++count;
    CloseHandle(snapshot);
    return count;
}

TEST_F(HostExecTest, EndsTheWholeTreeOnTimeOut) {
    // powershell -> cmd -> ping: killing only the first would leave the other
    // two holding the pipes and running.
    const int before = processes_named(L"ping.exe");
    const auto began = Clock::now();
    // "started" is printed well before the limit, which shows that output gathered until then is
    // kept on a time-out. There is no blank before the & because cmd would print it too.
    const auto result = host_exec(ExecInput{"echo started& ping -n 30 127.0.0.1 >NUL", std::nullopt, 1500});
    const auto took = Clock::now() - began;
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result->timed_out);
    EXPECT_EQ(result->exit_code, -1);
    EXPECT_EQ(result->stdout_text, "started\r\n");
    EXPECT_LT(took, std::chrono::milliseconds(1500) + kSlack);
    // Counted at once and without a retry, so the tree must be gone by the time host_exec answers.
    EXPECT_EQ(processes_named(L"ping.exe"), before);
}

// Ends every ping.exe of this prefix, and answers how many there were.
int end_pings() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"ping.exe") != 0) continue;
        // Counted before the attempt to open it, so a process that cannot be ended is still part
        // of the answer.
        ++count;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(process, 1);
            // TerminateProcess only starts the ending. Waiting, for at most five seconds, keeps a
            // dying ping out of a later count; this wait is what SYNCHRONIZE was asked for.
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return count;
}

TEST_F(HostExecTest, WhatACommandStartsInTheBackgroundLivesOn) {
    // As `Start-Process notepad` would: the answer comes at once, the program stays.
    const int before = processes_named(L"ping.exe");
    const auto began = Clock::now();
    // With a limit of 20 seconds and an answer due within kSlack, the run must end with the shell
    // and not with the ping or the limit.
    const auto result = host_exec(ExecInput{"start /B ping -n 30 127.0.0.1 >NUL& echo started", std::nullopt, 20'000});
    const auto took = Clock::now() - began;
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_FALSE(result->timed_out);
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_EQ(result->stdout_text, "started\r\n");
    EXPECT_LT(took, kSlack);
    EXPECT_EQ(processes_named(L"ping.exe"), before + 1);
    // Ends the surviving ping so that it does not disturb the counts of other tests.
    EXPECT_EQ(end_pings(), before + 1);
}
#else
// Gone, or a zombie that only waits for whoever adopted it to reap it.
bool is_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The line reads "pid (name) state ...", and the name may itself hold blanks and brackets.
    // Searching from the end finds the true close: in "42 (a) b) Z 1" the state is the Z two
    // places after the last bracket.
    const auto close = line.rfind(')');
    return close == std::string::npos || line.size() < close + 3 || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// A killed process takes a moment to finish dying after the signal is sent.
bool is_gone_soon(pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!is_gone(pid)) {
        // The limit makes a process that survives a failed check instead of an endless loop.
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(HostExecTest, BackgroundProcessesLiveOnUnlessTheTimeOutEndsTheTree) {
    struct Case {
        const char* name;
        const char* command;
        std::uint64_t timeout;
        bool timed_out;
    };
    // Each command prints the background child's process id with $!. In the second row that child
    // keeps the output pipes open for 30 seconds, so a reader waiting for end of file would answer
    // far too late.
    const Case cases[] = {
        {"a server started on purpose", "nohup sleep 30 >/dev/null 2>&1 & echo $!", 20'000, false},
        {"a background child that holds the pipes", "sleep 30 & echo $!", 20'000, false},
        {"time-out with a background child", "sleep 30 & echo $!; sleep 30", 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto began = Clock::now();
        const auto result = host_exec(ExecInput{c.command, std::nullopt, c.timeout});
        const auto took = Clock::now() - began;
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->timed_out, c.timed_out);
        EXPECT_EQ(result->exit_code, c.timed_out ? -1 : 0);
        EXPECT_LT(took, std::chrono::milliseconds(c.timed_out ? c.timeout : 0) + kSlack);
        // stoi stops at the line end after the number, and throws if the command printed no number
        // at all.
        const pid_t grandchild = std::stoi(result->stdout_text);
        if (c.timed_out) {
            EXPECT_TRUE(is_gone_soon(grandchild)) << grandchild;
        } else {
            // EXPECT and not ASSERT, so that the kill below still runs when the check fails.
            EXPECT_FALSE(is_gone(grandchild)) << grandchild;
            ::kill(grandchild, SIGKILL);
        }
    }
}

std::size_t entries_in(const std::string& folder) {
    std::size_t count = 0;
    // When the folder is /proc/self/fd, the iterator's own descriptor is counted too. That happens
    // before and after alike, so it cancels out.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST_F(HostExecTest, LeavesNoDescriptorThreadOrChildBehind) {
    const std::size_t fds = entries_in("/proc/self/fd");
    const std::size_t threads = entries_in("/proc/self/task");
    // Four ways a run can end: normally, with output cut at the cap, by a time-out that has a
    // background child to end as well, and by failing to start.
    const ExecInput runs[] = {
        {"echo done", std::nullopt, std::nullopt},
        {"cat big.bin", std::nullopt, std::nullopt},
        {"sleep 30 & sleep 30", std::nullopt, 0},
        {"echo never", "missing", std::nullopt},
    };
    for (const auto& run : runs) (void)host_exec(run);
    EXPECT_EQ(entries_in("/proc/self/fd"), fds);
    EXPECT_EQ(entries_in("/proc/self/task"), threads);
    siginfo_t info{};
    // Every child has been reaped: there is none left to wait for.
    EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG), -1);
    // ECHILD means there are no children at all. With WNOHANG, a child that is still running would
    // have made waitid return 0 instead.
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(HostExecTest, AProcessThatLeavesTheGroupStillCannotHoldTheAnswer) {
    // setsid takes the grandchild out of reach of the group kill; the readers
    // stop waiting for it after the grace period all the same.
    const auto began = Clock::now();
    // The shell's background child does not lead a process group, so setsid need not fork and
    // turns into sleep under the same id. $! therefore names the process that is killed at the
    // end.
    const auto result = host_exec(ExecInput{"setsid sleep 30 & echo $!", std::nullopt, 20'000});
    const auto took = Clock::now() - began;
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->exit_code, 0);
    EXPECT_LT(took, kSlack);
    const pid_t escaped = std::stoi(result->stdout_text);
    ::kill(escaped, SIGKILL);
}
#endif

}  // namespace
}  // namespace quenro
