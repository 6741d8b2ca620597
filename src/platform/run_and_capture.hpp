#pragma once
// Running a short helper program (uname, hostname, cmd /C ver, sysctl ...) for
// its standard output, with no time-out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace quenro::platform {

struct CapturedRun {
    std::int32_t exit_code = 0;
    std::string stdout_text;  // UTF-8, invalid sequences as U+FFFD, not trimmed; at most the first 64 KiB
};

// Starts the bare `program` found by find_executable with `arguments`, standard
// input from the null device and this process's environment and current
// directory; reads both output streams to their end (standard error is thrown
// away) and waits for the program to end. Fails when it cannot be found
// ("program not found"), started or waited for.
Result<CapturedRun> run_and_capture(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace quenro::platform
