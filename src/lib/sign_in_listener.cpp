#include "lib/sign_in_listener.hpp"

#include <optional>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "common/os_error.hpp"
#include "common/utf8.hpp"
#include "lib/sign_in_browser.hpp"
#include "lib/sign_in_callback.hpp"

namespace quenro {

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

// The request line is read through a buffer of this size; a line that does
// not fit is not a callback.
constexpr std::size_t kRequestLineLimit = 8192;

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

// Waits up to `bound` for the one connection; the listener closes either way.
Result<void> accept_callback(boost::asio::io_context& io, tcp::acceptor& acceptor, tcp::socket& connection,
                             std::chrono::milliseconds bound) {
    std::optional<error_code> accepted;
    acceptor.async_accept(connection, [&accepted](const error_code& ec) { accepted = ec; });
    io.run_for(bound);
    const bool timed_out = !accepted;
    error_code ignored;
    acceptor.close(ignored);
    io.restart();
    io.poll();  // lets a cancelled accept finish while its state still exists
    if (timed_out)
        return fail("sign-in timed out: the browser did not come back within " + duration_text(bound));
    if (*accepted) return fail("accept failed: " + os_error_text(accepted->value()));
    return {};
}

// The first line of the request, line feed included, or what came before the
// connection ended.
Result<std::string> read_request_line(boost::asio::io_context& io, tcp::socket& connection,
                                      std::chrono::milliseconds bound) {
    std::string buffer;
    std::optional<error_code> read;
    std::size_t line_length = 0;
    boost::asio::async_read_until(connection, boost::asio::dynamic_buffer(buffer, kRequestLineLimit), '\n',
                                  [&](const error_code& ec, std::size_t n) {
                                      read = ec;
                                      line_length = n;
                                  });
    io.restart();
    io.run_for(bound);
    if (!read) {
        error_code ignored;
        connection.close(ignored);
        io.restart();
        io.poll();
        return fail("sign-in failed: the callback connection sent no request line within " + duration_text(bound));
    }
    if (*read == boost::asio::error::not_found)
        return fail("sign-in failed: malformed callback (request line longer than " +
                    std::to_string(kRequestLineLimit) + " bytes)");
    if (*read == boost::asio::error::eof)
        line_length = buffer.size();
    else if (*read)
        return fail("read failed: " + os_error_text(read->value()));
    buffer.resize(line_length);
    if (!is_valid_utf8(buffer)) return fail("read failed: stream did not contain valid UTF-8");
    return buffer;
}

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

    tcp::socket connection(io);
    if (auto accepted = accept_callback(io, acceptor, connection, setup.callback_bound); !accepted)
        return std::move(accepted).take_error();

    auto line = read_request_line(io, connection, setup.request_line_bound);
    if (!line) return std::move(line).take_error();

    auto answer = answer_sign_in_callback(*line);
    if (answer.page) {
        // The outcome stands whether or not the browser takes the page.
        error_code ignored;
        boost::asio::write(connection, boost::asio::buffer(*answer.page), ignored);
        connection.shutdown(tcp::socket::shutdown_both, ignored);
    }
    return std::move(answer.outcome);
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
