#include "shell/async_runtime.hpp"

#include <algorithm>

namespace quenro::shell {

AsyncRuntime& AsyncRuntime::instance() {
    // Leaked on purpose: background tasks end with the process, never by a
    // static destructor racing them at exit.
    static AsyncRuntime* runtime = new AsyncRuntime(std::max(2u, std::thread::hardware_concurrency()), 64);
    return *runtime;
}

AsyncRuntime::AsyncRuntime(unsigned worker_threads, unsigned blocking_threads)
    : guard_(boost::asio::make_work_guard(io_)), blocking_(blocking_threads) {
    workers_.reserve(worker_threads);
    for (unsigned i = 0; i < worker_threads; ++i) workers_.emplace_back([this] { io_.run(); });
}

AsyncRuntime::~AsyncRuntime() {
    guard_.reset();
    io_.stop();
    for (auto& worker : workers_) worker.join();
    blocking_.stop();
    blocking_.join();
}

}  // namespace quenro::shell
