/*
 * Drains a child's two output pipes on a thread each and hands both texts back through futures.
 * start makes one cancel signal for both readers and launches them. finish gives the pipes until a
 * deadline to end, then stop raises the signal and joins, so the futures are ready when they are
 * read. The destructor runs the same stop.
 */
#include "platform/output_readers.hpp"

#include <system_error>
#include <vector>

#include "common/utf8.hpp"

namespace quenro::platform {

Result<PipeText> read_pipe_capped(PipeReadEnd& pipe, std::size_t cap, const ReadCancel& cancel) {
    std::vector<char> chunk(64 * 1024);
    std::string kept;
    bool discarded = false;
    for (;;) {
        auto got = pipe.read(chunk.data(), chunk.size(), cancel);
        if (!got) return std::move(got).take_error();
        if (*got == 0) break;
        // Cannot wrap, since kept never grows past cap. With a cap of 100000 and two reads of
        // 65536, room is 100000 and then 34464, so the second read is cut and discarded set.
        // Reading goes on after that to keep the pipe empty.
        const std::size_t room = cap - kept.size();
        if (*got > room) discarded = true;
        kept.append(chunk.data(), std::min(*got, room));
    }
    return PipeText{utf8_lossy(kept), discarded};
}

PipeText pipe_reader_thread(PipeReadEnd pipe, std::size_t cap, const ReadCancel& cancel) {
    PipeText result;
    try {
        auto read = read_pipe_capped(pipe, cap, cancel);
        if (read) result = std::move(*read);
    } catch (...) {
        // Out of memory on this thread: a failed reader, as the caller expects.
    }
    pipe.close();
    return result;
}

OutputReaders::~OutputReaders() { stop(); }

Result<void> OutputReaders::start(PipeReadEnd stdout_pipe, PipeReadEnd stderr_pipe) {
    auto cancel = ReadCancel::create();
    if (!cancel) return fail("could not start output reader: " + cancel.error());
    cancel_.emplace(std::move(*cancel));
    // Both threads hold this reference into cancel_, so they must be joined before that member
    // goes.
    const ReadCancel& signal = *cancel_;
    const std::size_t cap = cap_;
    auto launch = [&](PipeReadEnd pipe, std::future<PipeText>& result, std::thread& thread) -> Result<void> {
        std::packaged_task<PipeText(PipeReadEnd)> task(
            [cap, &signal](PipeReadEnd owned) { return pipe_reader_thread(std::move(owned), cap, signal); });
        result = task.get_future();
        try {
            thread = std::thread(std::move(task), std::move(pipe));
        } catch (const std::system_error& error) {
            // Without this the future would stay valid with no task behind it, and finish would
            // get an exception from it.
            result = {};
            return fail(std::string("could not start output reader: ") + error.what());
        }
        return {};
    };
    if (auto started = launch(std::move(stdout_pipe), stdout_result_, stdout_thread_); !started) return started;
    return launch(std::move(stderr_pipe), stderr_result_, stderr_thread_);
}

OutputReaders::Collected OutputReaders::finish(std::chrono::steady_clock::time_point deadline) {
    for (auto* result : {&stdout_result_, &stderr_result_})
        if (result->valid()) result->wait_until(deadline);
    stop();
    Collected collected;
    if (stdout_result_.valid()) collected.stdout_text = stdout_result_.get();
    if (stderr_result_.valid()) collected.stderr_text = stderr_result_.get();
    return collected;
}

// The signal comes before the joins, or a pipe still held open could block them. A second call
// finds nothing joinable.
void OutputReaders::stop() {
    if (cancel_) cancel_->raise();
    for (auto* thread : {&stdout_thread_, &stderr_thread_})
        if (thread->joinable()) thread->join();
}

}  // namespace quenro::platform
