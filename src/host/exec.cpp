#include "host/exec.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "common/unicode_trim.hpp"
#include "host/path_guard.hpp"
#include "platform/home.hpp"
#include "platform/output_readers.hpp"
#include "platform/process.hpp"

namespace quenro {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDefaultTimeoutMs = 60'000;
constexpr std::uint64_t kLargestTimeoutMs = 300'000;
constexpr std::size_t kStreamCap = 200'000;
constexpr std::chrono::milliseconds kPollInterval{20};

Result<std::filesystem::path> working_directory(const std::optional<std::string>& workdir) {
    if (workdir) return resolve_guarded_path(*workdir);
    // Without a workdir the command starts in the home folder as it is set; the
    // guard only judges paths that the request names.
    auto home = platform::home_directory();
    if (!home) return fail("cannot resolve the home directory");
    return std::move(*home);
}

Result<platform::SpawnRequest> shell_request(const std::string& command, std::filesystem::path workdir) {
#ifdef _WIN32
    auto powershell = platform::find_executable("powershell");
    if (!powershell) return std::move(powershell).take_error();
    return platform::SpawnRequest{std::move(*powershell), {"-NoProfile", "-NonInteractive", "-Command", command},
                                  std::move(workdir)};
#else
    return platform::SpawnRequest{"/bin/sh", {"-c", command}, std::move(workdir)};
#endif
}

}  // namespace

Result<ExecOutput> host_exec(ExecInput input) {
    if (trim_unicode_whitespace(input.command).empty()) return fail("command is required");
    const std::chrono::milliseconds timeout(input.timeout ? std::min(*input.timeout, kLargestTimeoutMs)
                                                          : kDefaultTimeoutMs);
    auto workdir = working_directory(input.workdir);
    if (!workdir) return std::move(workdir).take_error();

    auto request = shell_request(input.command, std::move(*workdir));
    if (!request) return fail("could not start command: " + request.error());
    auto spawned = platform::spawn_child(*request);
    if (!spawned) return fail("could not start command: " + spawned.error());
    platform::ChildProcess& child = spawned->process;

    // Declared after the child, so on every way out the readers are stopped
    // first; then the child is waited for, and its whole group ended unless
    // the child ended by itself (what it started in the background lives on).
    platform::OutputReaders readers(kStreamCap);
    if (auto started = readers.start(std::move(spawned->stdout_pipe), std::move(spawned->stderr_pipe)); !started)
        return std::move(started).take_error();

    ExecOutput output;
    const auto started_at = Clock::now();
    for (;;) {
        auto ended = child.try_wait();
        if (!ended) return fail("wait failed: " + ended.error());
        if (*ended) {
            output.exit_code = **ended;
            break;
        }
        if (Clock::now() - started_at < timeout) {
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        child.kill_tree();
        (void)child.wait();
        output.exit_code = -1;
        output.timed_out = true;
        break;
    }

    auto collected = readers.finish(Clock::now() + platform::kOutputGracePeriod);
    output.stdout_text = std::move(collected.stdout_text.text);
    output.stderr_text = std::move(collected.stderr_text.text);
    output.truncated = collected.stdout_text.truncated || collected.stderr_text.truncated;
    return output;
}

}  // namespace quenro
