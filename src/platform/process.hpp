#pragma once
// Child processes for the host tools: started with null standard input and
// piped standard output and error, in a group of their own (a process group on
// linux, a job object on windows) so that everything a command starts can be
// ended together.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace quenro::platform {

#ifdef _WIN32
using NativeHandle = void*;  // HANDLE
#else
using NativeHandle = int;  // file descriptor
#endif

// A signal that tells blocked pipe readers to stop; set once, seen by every
// reader that was given it. Any thread may call `raise`.
class ReadCancel {
public:
    static Result<ReadCancel> create();
    ~ReadCancel();
    ReadCancel(ReadCancel&& other) noexcept;
    ReadCancel& operator=(ReadCancel&&) = delete;
    ReadCancel(const ReadCancel&) = delete;
    ReadCancel& operator=(const ReadCancel&) = delete;

    void raise() const;
    NativeHandle native() const { return wait_handle_; }

private:
#ifdef _WIN32
    explicit ReadCancel(NativeHandle event) : wait_handle_(event) {}
    NativeHandle wait_handle_ = nullptr;  // a manual-reset event
#else
    ReadCancel(int wait_fd, int raise_fd) : wait_handle_(wait_fd), raise_fd_(raise_fd) {}
    NativeHandle wait_handle_ = -1;  // the read end of a self-pipe that becomes readable when raised
    int raise_fd_ = -1;
#endif
};

// The parent's read end of a child's output pipe; closed when destroyed.
class PipeReadEnd {
public:
    PipeReadEnd() = default;
    explicit PipeReadEnd(NativeHandle handle) : handle_(handle) {}
    ~PipeReadEnd() { close(); }
    PipeReadEnd(PipeReadEnd&& other) noexcept;
    PipeReadEnd& operator=(PipeReadEnd&& other) noexcept;
    PipeReadEnd(const PipeReadEnd&) = delete;
    PipeReadEnd& operator=(const PipeReadEnd&) = delete;

    bool is_open() const;
    void close();

    // Reads up to `size` bytes. Answers 0 when the pipe has ended (the writers
    // closed it; a broken pipe counts as the end) or when `cancel` was raised.
    Result<std::size_t> read(char* buffer, std::size_t size, const ReadCancel& cancel);

private:
#ifdef _WIN32
    NativeHandle handle_ = nullptr;
#else
    NativeHandle handle_ = -1;
#endif
};

struct SpawnRequest {
    std::filesystem::path program;        // a path; bare names go through find_executable first
    std::vector<std::string> arguments;   // UTF-8, after the program
    std::optional<std::filesystem::path> working_dir;  // absent: this process's current directory
};

// A started child and its group. Destroying it releases every handle. When
// the child was seen to end by itself, what it left running in the background
// is left alone (a server it started, a program it opened for the user);
// otherwise (a time-out, a failure on the way) the whole group is ended and
// the child waited for.
class ChildProcess {
public:
    ChildProcess() = default;
#ifdef _WIN32
    // Takes ownership of the process handle and of its job (which may be null).
    ChildProcess(NativeHandle process, NativeHandle job) : process_(process), job_(job) {}
#else
    // Takes ownership of the child `pid`, the leader of its own process group.
    explicit ChildProcess(int pid) : pid_(pid) {}
#endif
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the child has ended, nothing while it runs; never blocks.
    Result<std::optional<std::int32_t>> try_wait();
    // Blocks until the child has ended and answers its exit code.
    Result<std::int32_t> wait();
    // Ends the child and every process of its group; failures are ignored.
    void kill_tree();

private:
    void release();
    bool ended_by_itself_ = false;  // try_wait saw it end before any kill
#ifdef _WIN32
    NativeHandle process_ = nullptr;
    NativeHandle job_ = nullptr;
#else
    int pid_ = -1;
#endif
};

struct SpawnedChild {
    ChildProcess process;
    PipeReadEnd stdout_pipe;
    PipeReadEnd stderr_pipe;
};

// The system takes each argument up to its first NUL, so a child started
// with one would run a shortened command rather than the one asked for.
inline constexpr const char* kNulInArguments = "the command line holds a NUL character";

inline bool holds_nul(const SpawnRequest& request) {
    const auto in_path = [](const std::filesystem::path& path) {
        return path.native().find(std::filesystem::path::value_type{}) != std::filesystem::path::string_type::npos;
    };
    if (in_path(request.program) || (request.working_dir && in_path(*request.working_dir))) return true;
    for (const std::string& argument : request.arguments)
        if (argument.find('\0') != std::string::npos) return true;
    return false;
}

// Starts the child; the error is the system's text for why it could not start
// (or kNulInArguments, which no system call could be given).
// Standard input comes from the null device; the environment is inherited.
Result<SpawnedChild> spawn_child(const SpawnRequest& request);

// The executable a bare name stands for: on windows the name with ".exe" in
// this program's folder, the system folder, the Windows folder, then each
// non-empty PATH folder; on linux this program's folder, then PATH.
// Fails with "program not found".
Result<std::filesystem::path> find_executable(std::string_view name);

}  // namespace quenro::platform
