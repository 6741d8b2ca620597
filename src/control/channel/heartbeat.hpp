#pragma once
// One heartbeat: the body that reports this machine to the service, and the
// settings of the loop that sends it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quenro {

struct CommandLine {
    std::string program;  // a bare name, looked up like every helper program
    std::vector<std::string> arguments;
};

struct HeartbeatSettings {
    std::chrono::milliseconds interval = std::chrono::seconds(60);  // from the end of one cycle to the next
    std::chrono::milliseconds request_timeout = std::chrono::seconds(30);
    CommandLine hostname_command{"hostname", {}};
    CommandLine boot_time_command{"sysctl", {"-n", "kern.boottime"}};
};

// The ASCII digits at the start of `text` (possibly none).
std::string_view leading_digits(std::string_view text);

// Seconds since boot from the boot-time command's output: the number after
// the first "sec =", subtracted from `now_unix`; 0 when there is no such
// number, it is 0, it lies in the future, or the clock is before 1970 (none).
std::uint64_t uptime_from_boot_time_output(std::string_view output, std::optional<std::uint64_t> now_unix);

// The body of one heartbeat, keys sorted: `hostname`, `uptime`, then the
// entries of `heartbeat_fields` when it is an object (they win). Runs both
// commands to completion, so it blocks: call it from the blocking pool.
nlohmann::json heartbeat_payload(const std::optional<nlohmann::json>& heartbeat_fields,
                                 const HeartbeatSettings& settings = {});

// "404 Not Found"; a code without a standard phrase shows "<unknown status code>".
std::string status_line_text(unsigned status);

}  // namespace quenro
