#pragma once
// The command line of a windows child, built so that the C run time's argument
// parser in the child reads every argument back exactly as given. Pure text
// work (only blanks, tabs, quotes and backslashes matter, all ASCII), so it is
// the same on UTF-8 and on UTF-16 and is tested on both builds.

#include <string>
#include <string_view>
#include <vector>

namespace quenro::platform {

// Appends one argument: wrapped in quotes when empty or holding a blank or a
// tab; a quote inside gets a backslash; backslashes are doubled where they
// stand before a quote or before the closing quote.
inline void append_windows_argument(std::string& line, std::string_view argument) {
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
    if (quoted) line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            line.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        line += c;
    }
    if (quoted) {
        line.append(backslashes, '\\');
        line += '"';
    }
}

inline std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments) {
    std::string line;
    append_windows_argument(line, program);
    for (const std::string& argument : arguments) {
        line += ' ';
        append_windows_argument(line, argument);
    }
    return line;
}

}  // namespace quenro::platform
