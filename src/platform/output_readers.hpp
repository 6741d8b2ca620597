#pragma once
// Reading a child's two output streams: one thread per pipe, each draining
// its pipe to the end so the child never blocks on a full pipe, each keeping
// only the first `cap` bytes so memory stays bounded whatever the child writes.

#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "common/result.hpp"
#include "platform/process.hpp"

namespace quenro::platform {

// How long the readers may take to see their pipes end once the child has
// ended: a process the command left behind can hold the pipes open.
inline constexpr std::chrono::milliseconds kOutputGracePeriod{500};

struct PipeText {
    std::string text;        // the kept bytes as UTF-8, each invalid sequence as U+FFFD
    bool truncated = false;  // more than `cap` bytes arrived
};

// Reads the pipe to its end (or until `cancel` is raised), keeping its first
// `cap` bytes; a read error fails the whole read.
Result<PipeText> read_pipe_capped(PipeReadEnd& pipe, std::size_t cap, const ReadCancel& cancel);

// The body of one reader thread: read_pipe_capped, then the pipe is closed.
// A failed read contributes the empty text and no truncation.
PipeText pipe_reader_thread(PipeReadEnd pipe, std::size_t cap, const ReadCancel& cancel);

// The reader threads of one child. Destroying it stops and joins them, so no
// thread outlives the call that started them.
class OutputReaders {
public:
    explicit OutputReaders(std::size_t cap_per_stream) : cap_(cap_per_stream) {}
    ~OutputReaders();
    OutputReaders(const OutputReaders&) = delete;
    OutputReaders& operator=(const OutputReaders&) = delete;

    // Starts one thread per pipe; the error says why a thread could not start.
    Result<void> start(PipeReadEnd stdout_pipe, PipeReadEnd stderr_pipe);

    struct Collected {
        PipeText stdout_text;
        PipeText stderr_text;
    };
    // Waits until both pipes have ended or `deadline` has passed, then stops
    // the readers and answers what they collected.
    Collected finish(std::chrono::steady_clock::time_point deadline);

private:
    void stop();

    std::size_t cap_;
    std::optional<ReadCancel> cancel_;
    std::future<PipeText> stdout_result_, stderr_result_;
    std::thread stdout_thread_, stderr_thread_;
};

}  // namespace quenro::platform
