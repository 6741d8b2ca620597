#pragma once
// The shell's async task runtime: worker threads running an Asio io_context
// (tasks, sockets, timers) and a separate pool for blocking work, so a slow
// file operation or child process never stalls the workers.

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace quenro::shell {

class AsyncRuntime {
public:
    // The process-wide runtime, started on first use; it lives until the process ends.
    static AsyncRuntime& instance();

    explicit AsyncRuntime(unsigned worker_threads, unsigned blocking_threads);
    ~AsyncRuntime();
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;

    boost::asio::io_context& io() { return io_; }
    boost::asio::thread_pool& blocking_pool() { return blocking_; }

    // Starts a task on a worker; the handle is dropped, the task runs to its end.
    void spawn(std::function<void()> task) { boost::asio::post(io_, std::move(task)); }
    void spawn_blocking(std::function<void()> work) { boost::asio::post(blocking_, std::move(work)); }

private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    boost::asio::thread_pool blocking_;
    std::vector<std::thread> workers_;
};

}  // namespace quenro::shell
