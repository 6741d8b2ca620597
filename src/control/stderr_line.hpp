#pragma once
// The background services report each event as one line on standard error.

#include <cstdio>
#include <string>

namespace quenro {

// Writes `line` and a line feed in one piece, so lines of concurrent tasks
// never interleave, and flushes at once.
inline void print_stderr_line(std::string line) {
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace quenro
