/*
 * Captures standard error, talks to a server over loopback and starts a bridge for the control
 * tests. Background work is observed from outside, by polling files until a deadline: the captured
 * text for expected lines, and the connection file for the bridge's port. Running out of time is
 * reported through the return value, not by an exception, so callers have to check what they get
 * back.
 */
#include "unit/control/bridge_test_support.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <fcntl.h>

namespace quenro::testing_support {

bool running_under_wine() {
#ifdef _WIN32
    // Wine's ntdll exports this function and the one in Windows does not, so its presence tells
    // the two apart.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Binary mode keeps line ends as written. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The redirection works on descriptor 2, not on a stream object, so it catches everything the
// process writes to standard error. Flushing first sends text that is still buffered to the old
// target.
StderrCapture::StderrCapture() : file_(dir_.path() / "stderr.txt") {
    std::fflush(stderr);
#ifdef _WIN32
    // This duplicate is the only way back to the original target once descriptor 2 is replaced.
    saved_ = _dup(2);
    int fd = _wopen(file_.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    // From here descriptor 2 refers to the file by itself, so the descriptor from the open is no
    // longer needed.
    _dup2(fd, 2);
    _close(fd);
#else
    saved_ = ::dup(2);
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
#endif
}

// Flushes while descriptor 2 still points at the file, then restores it. The folder member is
// destroyed after this body, when the file is no longer held open through descriptor 2.
StderrCapture::~StderrCapture() {
    std::fflush(stderr);
#ifdef _WIN32
    _dup2(saved_, 2);
    _close(saved_);
#else
    ::dup2(saved_, 2);
    ::close(saved_);
#endif
}

// Reads at least once, even with a limit of zero. On a time-out the last text is returned without
// the needle, so the caller must search it again.
std::string StderrCapture::wait_for(std::string_view needle, std::chrono::milliseconds limit) const {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string seen = text();
    while (seen.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = text();
    }
    return seen;
}

// Runs connect, write and read as nested handlers on a private io context. A step that fails
// starts no further one, so run() returns and the status stays 0.
HttpAnswer exchange(std::uint16_t port, const std::string& raw) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(16 * 1024 * 1024);
    // The answer to HEAD announces a length but carries no body.
    if (raw.starts_with("HEAD ")) parser.skip(true);
    HttpAnswer answer;
    // Set once before the connect, the deadline of 10 seconds covers all three steps together.
    stream.expires_after(std::chrono::seconds(10));
    asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    stream.async_connect(endpoint, [&](boost::system::error_code ec) {
        if (ec) return;
        asio::async_write(stream, asio::buffer(raw), [&](boost::system::error_code ec, std::size_t) {
            if (ec) return;
            http::async_read(stream, buffer, parser, [&](boost::system::error_code ec, std::size_t) {
                if (ec) return;
                auto& response = parser.get();
                answer.status = static_cast<int>(response.result_int());
                answer.content_type = std::string(response[http::field::content_type]);
                answer.allow = std::string(response[http::field::allow]);
                answer.body = response.body();
            });
        });
    });
    io.run();
    return answer;
}

std::string request_text(std::string_view method, std::string_view target, std::string_view headers,
                         std::string_view body) {
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    text += headers;
    // A POST states its length even when the body is empty, as "Content-Length: 0"; other methods
    // do so only when they have a body.
    if (!body.empty() || method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    text += body;
    return text;
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        // A file that exists but is still empty does not count. On an error file_size returns the
        // largest value, which is above 0, so the error code has to be checked as well.
        if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Answers 0 if no usable address shows up in time. A connection file left at this path by an
// earlier bridge would be read as the new one's, so each call needs a fresh path.
std::uint16_t start_bridge(const std::string& token, const std::filesystem::path& connection_file,
                           BridgeLimits limits) {
    BridgeConfig config{token, connection_file, 0};
    boost::asio::co_spawn(shell::AsyncRuntime::instance().io(), run_bridge(std::move(config), limits),
                          boost::asio::detached);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (wait_for_file(connection_file)) {
            // Read until whole: the file may be caught while it is being written.
            auto info = nlohmann::json::parse(read_text_file(connection_file), nullptr, false);
            if (info.is_object() && info["url"].is_string()) {
                std::string url = info["url"];
                return static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

}  // namespace quenro::testing_support
