#include "lib/sign_in_listener.hpp"

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <optional>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "common/os_error.hpp"
#include "common/utf8.hpp"
#include "lib/sign_in_browser.hpp"
#include "lib/sign_in_callback.hpp"
#include "lib/sign_in_head.hpp"
#include "lib/sign_in_request.hpp"

namespace quenro {

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

// After its page, the rest of the answered request (a form's body, when the
// browser's return is a POST) is read until the browser closes, for at most
// this long: closing with unread bytes would reset the connection and could
// lose the page.
constexpr auto kAnswerLinger = std::chrono::seconds(2);

std::optional<std::string_view> sign_in_path(std::string_view provider) {
    if (provider == "github") return "/auth/github";
    if (provider == "google") return "/auth/google/signin";
    return std::nullopt;
}

std::string browser_address(std::string_view server, std::string_view path) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    return std::string(server) + std::string(path) + "?client=desktop";
}

// The system opener launches whatever an address names, so only web
// addresses go to it.
bool is_web_address(std::string_view server) { return server.starts_with("http://") || server.starts_with("https://"); }

std::string duration_text(std::chrono::milliseconds bound) {
    const auto ms = bound.count();
    if (ms % 60000 == 0) return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " ms";
}

Result<void> bind_listener(tcp::acceptor& acceptor, std::uint16_t port) {
    const tcp::endpoint endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port);
    error_code ec;
    acceptor.open(endpoint.protocol(), ec);
#ifndef _WIN32
    // Lets a new sign-in bind while connections of the last one linger in
    // TIME_WAIT; on linux it never lets two listeners share the port. (On
    // windows the same option would, so it is left off there.)
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("could not bind 127.0.0.1:" + std::to_string(port) + " (" + os_error_text(ec.value()) + ")");
    return {};
}

// Takes connections until one carries the callback or the overall bound
// ends. Each connection has deadlines of its own (for its first byte and
// for its whole head), and the listener keeps accepting meanwhile, so
// neither silent connections nor a crowd of them stand in the way of the
// browser's.
class CallbackWait {
public:
    CallbackWait(boost::asio::io_context& io, tcp::acceptor& acceptor, const SignInSetup& setup)
        : io_(io), acceptor_(acceptor), setup_(setup) {}

    Result<std::string> run() {
        accept_next();
        io_.run_for(setup_.callback_bound);
        finished_ = true;
        error_code ignored;
        acceptor_.close(ignored);
        for (const auto& connection : connections_) close(*connection);
        io_.restart();
        io_.poll();  // lets the cancelled operations finish while their state still exists
        if (!outcome_) return fail("sign-in timed out: the browser did not come back within " +
                                   duration_text(setup_.callback_bound));
        return std::move(*outcome_);
    }

private:
    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;
    struct Connection {
        explicit Connection(boost::asio::io_context& io) : socket(io), deadline(io) {}
        tcp::socket socket;
        boost::asio::steady_timer deadline;
        std::chrono::steady_clock::time_point accepted;
        SignInHeadReader head;
        std::array<char, 4096> chunk{};
        bool sent_anything = false;
        bool head_read = false;  // the whole head arrived
        bool closed = false;
        std::list<ConnectionPtr>::iterator place;  // in connections_
    };

    void accept_next() {
        auto connection = std::make_shared<Connection>(io_);
        acceptor_.async_accept(connection->socket, [this, connection](const error_code& ec) {
            if (finished_) return;
            if (ec) {
                finish(fail("accept failed: " + os_error_text(ec.value())));
                return;
            }
            if (connections_.size() >= kSignInConnectionsAtOnce) make_room();
            connection->place = connections_.insert(connections_.end(), connection);
            connection->accepted = std::chrono::steady_clock::now();
            // Browsers open connections ahead of time that may stay silent;
            // one that sends nothing soon is let go.
            expire(connection, connection->accepted + std::min(setup_.first_byte_bound, setup_.request_head_bound));
            read_more(connection);
            accept_next();
        });
    }

    // The oldest connection that has not sent a whole head goes; when every
    // one has (each is answered and read to its end), the oldest of them.
    void make_room() {
        auto oldest = std::find_if(connections_.begin(), connections_.end(),
                                   [](const ConnectionPtr& connection) { return !connection->head_read; });
        drop(oldest == connections_.end() ? connections_.front() : *oldest);
    }

    void expire(const ConnectionPtr& connection, std::chrono::steady_clock::time_point at) {
        connection->deadline.expires_at(at);  // ends the wait for an earlier deadline
        connection->deadline.async_wait([this, connection](const error_code& waited) {
            if (!waited && !finished_) drop(connection);
        });
    }

    void read_more(const ConnectionPtr& connection) {
        connection->socket.async_read_some(
            boost::asio::buffer(connection->chunk), [this, connection](const error_code& ec, std::size_t n) {
                if (finished_ || connection->closed) return;
                if (ec && ec != boost::asio::error::eof) {
                    drop(connection);
                    return;
                }
                if (n > 0 && !connection->sent_anything) {
                    connection->sent_anything = true;
                    expire(connection, connection->accepted + setup_.request_head_bound);
                }
                auto progress = connection->head.take(std::string_view(connection->chunk.data(), n));
                if (progress == SignInHeadReader::Progress::reading) {
                    if (!ec) {
                        read_more(connection);
                        return;
                    }
                    progress = connection->head.end_of_stream();
                }
                judge(connection, progress);
            });
    }

    // Refuses the request or takes it as the callback.
    void judge(const ConnectionPtr& connection, SignInHeadReader::Progress progress) {
        using Progress = SignInHeadReader::Progress;
        if (progress == Progress::line_too_long) {
            refuse(connection, sign_in_refusal_page("414 URI Too Long",
                                                    "The request line is longer than " +
                                                        std::to_string(SignInHeadReader::kLineLimit) + " bytes."));
            return;
        }
        if (progress == Progress::head_too_long) {
            refuse(connection, sign_in_refusal_page("431 Request Header Fields Too Large",
                                                    "The request head is longer than " +
                                                        std::to_string(SignInHeadReader::kHeadLimit) + " bytes."));
            return;
        }
        connection->head_read = true;
        const SignInRequest& request = connection->head.request();
        if (!is_valid_utf8(request.line)) {
            refuse(connection, sign_in_refusal_page("400 Bad Request", "The request line is not valid UTF-8."));
            return;
        }
        if (auto refusal = refuse_sign_in_request(request)) {
            refuse(connection, *refusal);
            return;
        }
        auto answer = answer_sign_in_callback(request.line);
        if (answer.page) write_page(*connection, *answer.page);
        conclude(connection, std::move(answer.outcome), answer.page.has_value());
    }

    // The rest of the request is read and thrown away until the peer closes
    // or the connection's deadline ends: closing with unread bytes would
    // reset the connection and lose the page.
    void refuse(const ConnectionPtr& connection, const std::string& page) {
        write_page(*connection, page);
        discard_rest(connection);
    }

    void discard_rest(const ConnectionPtr& connection) {
        connection->socket.async_read_some(boost::asio::buffer(connection->chunk),
                                           [this, connection](const error_code& ec, std::size_t) {
                                               if (finished_ || connection->closed) return;
                                               if (ec)
                                                   drop(connection);
                                               else
                                                   discard_rest(connection);
                                           });
    }

    // The page is small enough for the socket's buffer, so the write does not
    // wait for a peer that never reads. Its failure changes nothing.
    static void write_page(Connection& connection, const std::string& page) {
        error_code ignored;
        boost::asio::write(connection.socket, boost::asio::buffer(page), ignored);
        connection.socket.shutdown(tcp::socket::shutdown_send, ignored);
    }

    static void close(Connection& connection) {
        connection.closed = true;
        error_code ignored;
        connection.deadline.cancel();
        connection.socket.close(ignored);
    }

    // By value: the list's own pointer may be the argument.
    void drop(ConnectionPtr connection) {
        if (connection->closed) return;
        close(*connection);
        connections_.erase(connection->place);
    }

    // The outcome stands: nothing more is accepted or read, except the rest
    // of the answered request, so that its page arrives whole.
    void conclude(const ConnectionPtr& answered, Result<std::string> outcome, bool page_sent) {
        outcome_.emplace(std::move(outcome));
        finished_ = true;
        error_code ignored;
        acceptor_.close(ignored);
        for (const auto& connection : connections_)
            if (connection != answered) close(*connection);
        if (!page_sent) {
            io_.stop();
            return;
        }
        answered->deadline.expires_after(kAnswerLinger);
        answered->deadline.async_wait([this](const error_code& waited) {
            if (!waited) io_.stop();
        });
        drain(answered);
    }

    void drain(const ConnectionPtr& connection) {
        connection->socket.async_read_some(boost::asio::buffer(connection->chunk),
                                           [this, connection](const error_code& ec, std::size_t) {
                                               if (ec)
                                                   io_.stop();
                                               else
                                                   drain(connection);
                                           });
    }

    void finish(Result<std::string> outcome) {
        outcome_.emplace(std::move(outcome));
        finished_ = true;
        io_.stop();
    }

    boost::asio::io_context& io_;
    tcp::acceptor& acceptor_;
    const SignInSetup& setup_;
    std::list<ConnectionPtr> connections_;  // in the order they came
    std::optional<Result<std::string>> outcome_;
    bool finished_ = false;
};

}  // namespace

Result<std::string> loopback_sign_in(const std::string& server, const std::string& provider, const SignInSetup& setup) {
    boost::asio::io_context io(1);
    tcp::acceptor acceptor(io);
    if (auto bound = bind_listener(acceptor, setup.port); !bound) return std::move(bound).take_error();

    const auto path = sign_in_path(provider);
    if (!path) return fail("unknown provider: " + provider);

    if (!is_web_address(server))
        return fail("couldn't open browser: the service address must begin with http:// or https://");
    const std::string address = browser_address(server, *path);
    auto opened = setup.open_browser ? setup.open_browser(address) : open_in_default_browser(address);
    if (!opened) return fail("couldn't open browser: " + opened.error());

    return CallbackWait(io, acceptor, setup).run();
}

void sign_in_listener_thread(std::promise<Result<std::string>> sender, std::string server, std::string provider,
                             SignInSetup setup) {
    try {
        sender.set_value(loopback_sign_in(server, provider, setup));
    } catch (...) {
        // Nothing may escape a thread; the unsent sender tells the command.
    }
}

}  // namespace quenro
