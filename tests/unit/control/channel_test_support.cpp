/*
 * Runs a small HTTP server on its own thread and a cancellable coroutine on the shared runtime, so
 * tests can watch heartbeats from both ends. A connection goes from accept to serve, which reads
 * one request, hands it to record and then answers or stays silent. The recorded list is shared
 * with the test's thread under a mutex, and wait_for copies it out. RunningTask turns the end of
 * its coroutine into a future that finished_within and the destructor wait on.
 */
#include "unit/control/channel_test_support.hpp"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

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

namespace quenro::testing_support {

struct HeartbeatRecorder::Server {
    // Held by shared_ptr in the pending handlers, since the stream, buffer and messages must
    // outlive the asynchronous read and write that use them.
    struct Session {
        explicit Session(boost::asio::ip::tcp::socket socket) : stream(std::move(socket)) {}
        boost::beast::tcp_stream stream;
        boost::beast::flat_buffer buffer;
        boost::beast::http::request<boost::beast::http::string_body> request;
        boost::beast::http::response<boost::beast::http::string_body> response;
    };

    // Port 0 lets the system pick a free port, which port reads back from the bound acceptor.
    // accept queues work before the thread starts, as io.run would return at once with nothing to
    // do.
    explicit Server(unsigned status) : status(status), acceptor(io, {boost::asio::ip::address_v4::loopback(), 0}) {
        accept();
        thread = std::thread([this] { io.run(); });
    }
    ~Server() {
        // Makes io.run return even with an accept or a read still pending, so the join can end.
        io.stop();
        thread.join();
    }

    void accept() {
        acceptor.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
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
                             if (status == never_answer) {
                                 // Without this reference the session would die with the handler,
                                 // and the client would see a closed connection instead of
                                 // silence.
                                 held.push_back(session);
                                 return;
                             }
                             session->response.result(status);
                             session->response.version(11);
                             session->response.keep_alive(false);
                             // A body the client is not meant to read.
                             if (status != 204) session->response.body() = "recorded";
                             // Comes after the body is set, because Content-Length is derived from
                             // it.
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
        // A header the request lacks is recorded as empty text.
        RecordedRequest recorded{std::string(request.method_string()),
                                 std::string(request.target()),
                                 std::string(request[http::field::authorization]),
                                 std::string(request[http::field::content_type]),
                                 request.body(),
                                 std::chrono::steady_clock::now()};
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(recorded));
        }
        arrived.notify_all();
    }

    unsigned status;
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    std::uint16_t port = acceptor.local_endpoint().port();
    std::vector<std::shared_ptr<Session>> held;  // touched on the recorder's thread only
    std::thread thread;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<RecordedRequest> requests;
};

HeartbeatRecorder::HeartbeatRecorder(unsigned status) : server_(std::make_unique<Server>(status)) {}
HeartbeatRecorder::~HeartbeatRecorder() = default;

std::uint16_t HeartbeatRecorder::port() const { return server_->port; }

std::vector<RecordedRequest> HeartbeatRecorder::wait_for(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(server_->mutex);
    // The predicate is checked before sleeping, so requests that came earlier count. After a
    // timeout the list may be shorter than count.
    server_->arrived.wait_for(lock, limit, [&] { return server_->requests.size() >= count; });
    return server_->requests;
}

struct RunningTask::Task {
    boost::asio::strand<boost::asio::io_context::executor_type> strand =
        boost::asio::make_strand(shell::AsyncRuntime::instance().io());
    boost::asio::cancellation_signal signal;
    std::future<void> done;
};

RunningTask::RunningTask(boost::asio::awaitable<void> task) : task_(std::make_unique<Task>()) {
    auto finished = std::make_shared<std::promise<void>>();
    task_->done = finished->get_future();
    // The handler shares the promise and drops the exception, so a task that throws counts as
    // finished just like one that returns.
    boost::asio::co_spawn(task_->strand, std::move(task),
                          boost::asio::bind_cancellation_slot(
                              task_->signal.slot(), [finished](std::exception_ptr) { finished->set_value(); }));
}

RunningTask::~RunningTask() {
    // The signal is touched on the task's strand only, and the object
    // stays alive until that has happened.
    std::promise<void> emitted;
    boost::asio::post(task_->strand, [this, &emitted] {
        // Coroutines started with co_spawn react to terminal cancellation by default.
        task_->signal.emit(boost::asio::cancellation_type::terminal);
        emitted.set_value();
    });
    // This wait has no limit, because the posted handler uses this object and the local promise.
    // The wait for the task itself gives up after 20 seconds.
    emitted.get_future().wait();
    task_->done.wait_for(std::chrono::seconds(20));
}

bool RunningTask::finished_within(std::chrono::milliseconds limit) {
    return task_->done.wait_for(limit) == std::future_status::ready;
}

CommandLine boot_time_printer(const std::string& boot_unix) {
#ifdef _WIN32
    return CommandLine{"cmd", {"/C", "echo { sec = " + boot_unix + ", usec = 0 } Thu"}};
#else
    // The quotes are for sh, which removes them; echo in cmd would print them. "1000" gives { sec
    // = 1000, usec = 0 } Thu on both.
    return CommandLine{"sh", {"-c", "echo '{ sec = " + boot_unix + ", usec = 0 } Thu'"}};
#endif
}

HeartbeatSettings quick_settings() {
    HeartbeatSettings settings;
    settings.interval = std::chrono::milliseconds(250);
    settings.request_timeout = std::chrono::seconds(5);
    settings.boot_time_command = boot_time_printer("1000");
    return settings;
}

}  // namespace quenro::testing_support
