#pragma once
// A stand-in for the service's heartbeat endpoint on 127.0.0.1 that records
// every request and answers with a chosen status, and a channel task that a
// test can stop again (the program's channels run until the process ends).
// Their bodies, with the Beast server and Asio's coroutines they need, are
// compiled once, in the test support library (channel_test_support.cpp).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "control/channel/channel.hpp"
#include "shell/async_runtime.hpp"

namespace quenro::testing_support {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::string authorization;
    std::string content_type;
    std::string body;
    std::chrono::steady_clock::time_point arrived;
};

class HeartbeatRecorder {
public:
    // The status that makes the recorder take requests and never answer them.
    static constexpr unsigned never_answer = 0;

    explicit HeartbeatRecorder(unsigned status);
    ~HeartbeatRecorder();
    HeartbeatRecorder(const HeartbeatRecorder&) = delete;
    HeartbeatRecorder& operator=(const HeartbeatRecorder&) = delete;

    std::uint16_t port() const;
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port()); }

    // Waits until `count` requests arrived (or the limit passed) and answers those seen.
    std::vector<RecordedRequest> wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(15));

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

// A channel task on the shared runtime, cancelled and waited for when the
// test ends, so no heartbeat outlives its test.
class RunningTask {
public:
    explicit RunningTask(boost::asio::awaitable<void> task);
    ~RunningTask();
    RunningTask(const RunningTask&) = delete;
    RunningTask& operator=(const RunningTask&) = delete;

    bool finished_within(std::chrono::milliseconds limit);

private:
    struct Task;
    std::unique_ptr<Task> task_;
};

// A boot-time command whose output holds the boot time `boot_unix`.
CommandLine boot_time_printer(const std::string& boot_unix);

HeartbeatSettings quick_settings();

}  // namespace quenro::testing_support
