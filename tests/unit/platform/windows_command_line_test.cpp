/*
 * Checks that a program and its arguments are joined into one command line from which Windows
 * programs recover the same arguments. A shared table pairs raw arguments with their quoted form.
 * The text is compared on each platform, and on Windows the raw arguments also make the trip
 * through the system's parser and back.
 */
#include "platform/windows_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "common/utf8.hpp"
#endif

namespace quenro::platform {
namespace {

struct QuoteCase {
    const char* name;
    std::string argument;
    std::string quoted;
};

const std::vector<QuoteCase>& quote_cases() {
    // An argument is wrapped in quotes only when it is empty or holds a blank or tab, and
    // backslashes are doubled only before a quote. Two backslashes and a quote thus become five
    // backslashes and a quote: four for the pair, one for the quote itself. The closing quote
    // counts too, so a wrapped argument ending in one backslash ends in two.
    static const std::vector<QuoteCase> cases = {
        {"plain", "plain", "plain"},
        {"empty", "", "\"\""},
        {"blank", "a b", "\"a b\""},
        {"tab", "a\tb", "\"a\tb\""},
        {"quote without blanks stays unwrapped", "a\"b", "a\\\"b"},
        {"lone quote", "\"", "\\\""},
        {"quotes inside blanks", "say \"hi\" now", "\"say \\\"hi\\\" now\""},
        {"backslashes not before a quote stay single", "C:\\dir\\file", "C:\\dir\\file"},
        {"trailing backslash without blanks", "C:\\dir\\", "C:\\dir\\"},
        {"trailing backslash before the closing quote", "C:\\my dir\\", "\"C:\\my dir\\\\\""},
        {"two trailing backslashes", "a b\\\\", "\"a b\\\\\\\\\""},
        {"backslashes before a quote", "a\\\"b", "a\\\\\\\"b"},
        {"two backslashes before a quote in blanks", "x \\\\\"y", "\"x \\\\\\\\\\\"y\""},
        {"UNC path", "\\\\server\\share", "\\\\server\\share"},
        {"non-ASCII untouched", "caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
    };
    return cases;
}

TEST(WindowsCommandLine, QuotesEachArgumentForTheRunTimeParser) {
    for (const auto& c : quote_cases()) {
        std::string line;
        append_windows_argument(line, c.argument);
        EXPECT_EQ(line, c.quoted) << c.name;
    }
}

TEST(WindowsCommandLine, JoinsProgramAndArgumentsWithBlanks) {
    // The empty last argument has to appear as a pair of quotes, or the program would receive one
    // argument fewer.
    EXPECT_EQ(windows_command_line("C:\\Program Files\\ps.exe", {"-NoProfile", "-Command", "Get-Item 'a b'", ""}),
              "\"C:\\Program Files\\ps.exe\" -NoProfile -Command \"Get-Item 'a b'\" \"\"");
    EXPECT_EQ(windows_command_line("C:\\ps.exe", {}), "C:\\ps.exe");
}

#ifdef _WIN32
TEST(WindowsCommandLine, TheSystemParserReadsEveryArgumentBack) {
    std::vector<std::string> arguments;
    for (const auto& c : quote_cases()) arguments.push_back(c.argument);
    const std::wstring line = utf8_to_wide(windows_command_line("C:\\x\\prog.exe", arguments));
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    // Stops the test on a wrong count, because the loop below reads parsed[i + 1] for each
    // argument; index 0 is the program.
    ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
    EXPECT_EQ(wide_to_utf8(parsed[0]), "C:\\x\\prog.exe");
    for (std::size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(wide_to_utf8(parsed[i + 1]), arguments[i]) << quote_cases()[i].name;
    // The array and its strings are one block, so a single call frees both.
    LocalFree(parsed);
}
#endif

}  // namespace
}  // namespace quenro::platform
