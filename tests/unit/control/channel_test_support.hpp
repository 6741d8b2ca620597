#pragma once
// A stand-in for the service's heartbeat endpoint on 127.0.0.1 that records
// every request and answers with a chosen status, and a channel task that a
// test can stop again (the program's channels run until the process ends).

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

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

    explicit HeartbeatRecorder(unsigned status)
        : status_(status), acceptor_(io_, {boost::asio::ip::address_v4::loopback(), 0}) {
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~HeartbeatRecorder() {
        io_.stop();
        thread_.join();
    }
    HeartbeatRecorder(const HeartbeatRecorder&) = delete;
    HeartbeatRecorder& operator=(const HeartbeatRecorder&) = delete;

    std::uint16_t port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Waits until `count` requests arrived (or the limit passed) and answers those seen.
    std::vector<RecordedRequest> wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
        return requests_;
    }

private:
    struct Session {
        explicit Session(boost::asio::ip::tcp::socket socket) : stream(std::move(socket)) {}
        boost::beast::tcp_stream stream;
        boost::beast::flat_buffer buffer;
        boost::beast::http::request<boost::beast::http::string_body> request;
        boost::beast::http::response<boost::beast::http::string_body> response;
    };

    void accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
            if (ec) return;
            serve(std::make_shared<Session>(std::move(socket)));
            accept();
        });
    }

    void serve(std::shared_ptr<Session> session) {
        namespace http = boost::beast::http;
        http::async_read(session->stream, session->buffer, session->request,
                         [this, session](boost::system::error_code ec, std::size_t) {
                             if (ec) return;
                             record(session->request);
                             if (status_ == never_answer) {
                                 held_.push_back(session);
                                 return;
                             }
                             session->response.result(status_);
                             session->response.version(11);
                             session->response.keep_alive(false);
                             // A body the client is not meant to read.
                             if (status_ != 204) session->response.body() = "recorded";
                             session->response.prepare_payload();
                             http::async_write(session->stream, session->response,
                                               [session](boost::system::error_code, std::size_t) {
                                                   boost::system::error_code ignored;
                                                   session->stream.socket().shutdown(
                                                       boost::asio::ip::tcp::socket::shutdown_both, ignored);
                                               });
                         });
    }

    void record(const boost::beast::http::request<boost::beast::http::string_body>& request) {
        namespace http = boost::beast::http;
        RecordedRequest recorded{std::string(request.method_string()),
                                 std::string(request.target()),
                                 std::string(request[http::field::authorization]),
                                 std::string(request[http::field::content_type]),
                                 request.body(),
                                 std::chrono::steady_clock::now()};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(recorded));
        }
        arrived_.notify_all();
    }

    unsigned status_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = acceptor_.local_endpoint().port();
    std::vector<std::shared_ptr<Session>> held_;  // touched on the recorder's thread only
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<RecordedRequest> requests_;
};

// A channel task on the shared runtime, cancelled and waited for when the
// test ends, so no heartbeat outlives its test.
class RunningTask {
public:
    explicit RunningTask(boost::asio::awaitable<void> task)
        : strand_(boost::asio::make_strand(shell::AsyncRuntime::instance().io())) {
        auto finished = std::make_shared<std::promise<void>>();
        done_ = finished->get_future();
        boost::asio::co_spawn(strand_, std::move(task),
                              boost::asio::bind_cancellation_slot(
                                  signal_.slot(), [finished](std::exception_ptr) { finished->set_value(); }));
    }
    ~RunningTask() {
        // The signal is touched on the task's strand only, and the object
        // stays alive until that has happened.
        std::promise<void> emitted;
        boost::asio::post(strand_, [this, &emitted] {
            signal_.emit(boost::asio::cancellation_type::terminal);
            emitted.set_value();
        });
        emitted.get_future().wait();
        done_.wait_for(std::chrono::seconds(20));
    }
    RunningTask(const RunningTask&) = delete;
    RunningTask& operator=(const RunningTask&) = delete;

    bool finished_within(std::chrono::milliseconds limit) {
        return done_.wait_for(limit) == std::future_status::ready;
    }

private:
    boost::asio::strand<boost::asio::io_context::executor_type> strand_;
    boost::asio::cancellation_signal signal_;
    std::future<void> done_;
};

// A boot-time command whose output holds the boot time `boot_unix`.
inline CommandLine boot_time_printer(const std::string& boot_unix) {
#ifdef _WIN32
    return CommandLine{"cmd", {"/C", "echo { sec = " + boot_unix + ", usec = 0 } Thu"}};
#else
    return CommandLine{"sh", {"-c", "echo '{ sec = " + boot_unix + ", usec = 0 } Thu'"}};
#endif
}

inline HeartbeatSettings quick_settings() {
    HeartbeatSettings settings;
    settings.interval = std::chrono::milliseconds(250);
    settings.request_timeout = std::chrono::seconds(5);
    settings.boot_time_command = boot_time_printer("1000");
    return settings;
}

}  // namespace quenro::testing_support
