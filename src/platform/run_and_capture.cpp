/*
 * Chains lookup, spawn, reading of both streams and waiting; an error at any step ends the run,
 * and success gives the exit code with standard output.
 */
#include "platform/run_and_capture.hpp"

#include <chrono>

#include "platform/output_readers.hpp"
#include "platform/process.hpp"

namespace quenro::platform {
namespace {

// Helpers answer a line or two; the cap only bounds memory against a runaway.
constexpr std::size_t kHelperOutputCap = 64 * 1024;

}  // namespace

Result<CapturedRun> run_and_capture(std::string_view program, const std::vector<std::string>& arguments) {
    auto path = find_executable(program);
    if (!path) return std::move(path).take_error();
    auto spawned = spawn_child(SpawnRequest{std::move(*path), arguments, std::nullopt});
    if (!spawned) return std::move(spawned).take_error();
    OutputReaders readers(kHelperOutputCap);
    if (auto started = readers.start(std::move(spawned->stdout_pipe), std::move(spawned->stderr_pipe)); !started)
        return std::move(started).take_error();
    // The readers already run here, so a child that writes more than a pipe holds cannot block
    // against this wait.
    auto exit_code = spawned->process.wait();
    auto collected = readers.finish(std::chrono::steady_clock::now() + kOutputGracePeriod);
    // Tested only after finish, so the readers are wound up even when the wait failed.
    if (!exit_code) return std::move(exit_code).take_error();
    return CapturedRun{*exit_code, std::move(collected.stdout_text.text)};
}

}  // namespace quenro::platform
