// The HTTP client's GET against a loopback server with canned answers, on
// both builds (libcurl on linux, WinHTTP under Wine): redirects, the size
// bound, the progress calls and a peer that stops mid-answer.

#include "platform/http_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace quenro::platform {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Answers each request with the text canned for its path, then closes;
// a path without one gets 404. "/stall" sends its head and part of its body,
// then holds the connection open until the server goes. "/trickle" sends a
// head one header line every 100 ms and never ends it (for 20 s at most):
// no phase of a request waits long, but the answer's head never arrives.
class CannedServer {
public:
    // Port 0 lets the system choose a free port, which url() reads back. The acceptor is already
    // listening when the thread starts, so a client may connect as soon as the constructor
    // returns.
    explicit CannedServer(std::map<std::string, std::string> answers)
        : answers_(std::move(answers)), acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {
        thread_ = std::thread([this] { serve(); });
    }
    ~CannedServer() {
        // The flag must be set before the connection below. Otherwise serve() could take that
        // connection for a request and wait in read_until for a head that never comes, while
        // join() waits for serve().
        stopping_ = true;
        boost::system::error_code ignored;
        // Wakes the accept with a connection of our own.
        tcp::socket wake(io_);
        wake.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
    }

private:
    // Serves one connection at a time on the server's thread. A socket closes when its turn of the
    // loop ends, which is what ends each answer, unless it was moved into `held`.
    void serve() {
        std::vector<tcp::socket> held;
        while (!stopping_) {
            tcp::socket socket(io_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (ec || stopping_) break;
            asio::streambuf head;
            asio::read_until(socket, head, "\r\n\r\n", ec);
            if (ec) continue;
            std::string line(asio::buffers_begin(head.data()), asio::buffers_end(head.data()));
            // Cuts the path out of the request line: "GET /moved HTTP/1.1" becomes "/moved
            // HTTP/1.1" and then "/moved". The method is not looked at, so a POST is answered by
            // its path too.
            std::string path = line.substr(line.find(' ') + 1);
            path = path.substr(0, path.find(' '));
            if (path == "/trickle") {
                trickle(socket);
                continue;
            }
            auto found = answers_.find(path);
            std::string answer = found != answers_.end()
                                     ? found->second
                                     : "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno";
            asio::write(socket, asio::buffer(answer), ec);
            // Moving the socket out keeps the connection open past this turn, until serve()
            // returns and `held` is destroyed.
            if (path == "/stall") held.push_back(std::move(socket));
        }
    }

    void trickle(tcp::socket& socket) {
        boost::system::error_code ec;
        asio::write(socket, asio::buffer(std::string("HTTP/1.1 200 OK\r\n")), ec);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The flag is looked at after each 100 ms pause, so a server being destroyed does not wait
        // out the 20 s. A client that has gone ends the loop through the failed write.
        while (!ec && !stopping_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            asio::write(socket, asio::buffer(std::string("X-Wait: 1\r\n")), ec);
        }
    }

    std::map<std::string, std::string> answers_;
    // Declared before the acceptor, which is built from it: members are initialised in the order
    // of their declaration.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    // Written by the destructor's thread and read by the server's thread, hence atomic.
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

std::string ok_answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The tests pass a bare path as the location, so the client has to resolve it against the address
// it asked.
std::string redirect_to(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

struct Seen {
    int started = 0;
    std::optional<std::uint64_t> announced;
    std::size_t chunked_bytes = 0;
};

// The callbacks hold a reference to `seen`, so it must outlive the request they are passed to.
HttpGetProgress watching(Seen& seen) {
    HttpGetProgress progress;
    progress.started = [&seen](std::optional<std::uint64_t> length) {
        ++seen.started;
        seen.announced = length;
    };
    progress.chunk = [&seen](std::size_t length) { seen.chunked_bytes += length; };
    return progress;
}

class HttpClientGet : public ::testing::Test {
protected:
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and null returned. Each test must check the pointer before using it.
    static std::unique_ptr<HttpClient> client() {
        auto created = HttpClient::create(std::chrono::seconds(10));
        EXPECT_TRUE(created) << created.error();
        return created ? std::move(*created) : nullptr;
    }
};

TEST_F(HttpClientGet, AnswersStatusAndBodyFollowingRedirects) {
    const std::string body(100'000, 'x');
    std::map<std::string, std::string> answers{
        {"/package", ok_answer(body)},
        {"/moved", redirect_to("/package")},
        {"/empty", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"},
    };
    // Each hop points to the next and /hop6 to /package, so /hop2 takes five redirects to reach
    // the body and /hop1 takes six.
    for (int hop = 1; hop <= 6; ++hop)
        answers["/hop" + std::to_string(hop)] = redirect_to(hop == 6 ? "/package" : "/hop" + std::to_string(hop + 1));
    CannedServer server(answers);
    auto http = client();
    ASSERT_TRUE(http);
    // In order: the bound on the whole request, the bound on a stall, and the largest body in
    // bytes. The body of 100,000 bytes fits well within the last.
    const HttpGetLimits limits{std::chrono::seconds(20), std::chrono::seconds(20), 1'000'000};

    struct Case {
        const char* path;
        long status;
        std::size_t body_size;
        int started;
    } cases[] = {
        {"/package", 200, body.size(), 1},
        {"/moved", 200, body.size(), 1},
        {"/hop2", 200, body.size(), 1},  // five redirects are followed
        {"/empty", 204, 0, 1},
        {"/missing", 404, 2, 0},  // any status is an answer; only a success reports progress
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Seen seen;
        auto answer = http->get(server.url(c.path), limits, watching(seen));
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body.size(), c.body_size);
        // One call even for /hop2: the 302 answers on the way report nothing, only the final
        // success does.
        EXPECT_EQ(seen.started, c.started);
        if (c.status == 200) {
            EXPECT_EQ(seen.announced, std::optional<std::uint64_t>(body.size()));
            EXPECT_EQ(seen.chunked_bytes, body.size());
        }
    }
    // The sixth redirect is one too many.
    auto looped = http->get(server.url("/hop1"), limits);
    EXPECT_FALSE(looped);
}

TEST_F(HttpClientGet, RefusesAnAnswerLargerThanTheBound) {
    const std::string body(5000, 'y');
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // 3e8 is 1000 in hexadecimal, so five chunks make 5000 bytes. No length is announced, so the
    // client can only notice by counting: 4000 bytes after the fourth chunk still fit in 4096, the
    // fifth goes over.
    for (int i = 0; i < 5; ++i) chunked += "3e8\r\n" + std::string(1000, 'z') + "\r\n";
    chunked += "0\r\n\r\n";
    CannedServer server(std::map<std::string, std::string>{{"/announced", ok_answer(body)}, {"/chunked", chunked}});
    auto http = client();
    ASSERT_TRUE(http);
    for (const char* path : {"/announced", "/chunked"}) {
        SCOPED_TRACE(path);
        auto answer = http->get(server.url(path), {std::chrono::seconds(20), std::chrono::seconds(20), 4096});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "the answer is larger than 4096 bytes");
    }
}

TEST_F(HttpClientGet, GivesUpOnAPeerThatStallsAndOnUnreachableAddresses) {
    // The head promises 1000 bytes but only the 7 of "partial" follow, so the client is left
    // waiting for the rest on an open connection.
    CannedServer server(std::map<std::string, std::string>{{"/stall", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial"}});
    auto http = client();
    ASSERT_TRUE(http);
    const auto began = std::chrono::steady_clock::now();
    // The bound on the whole request holds though bytes arrived and the
    // stall bound is far off.
    auto stalled = http->get(server.url("/stall"), {std::chrono::seconds(1), std::chrono::seconds(60), 4096});
    EXPECT_FALSE(stalled);
    // 30 s lies between the request's bound of 1 s and the stall bound of 60 s, so a client that
    // obeyed only the stall bound would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));

    for (const char* url : {"http://127.0.0.1:1/", "ftp://127.0.0.1/file"}) {
        SCOPED_TRACE(url);
        auto answer = http->get(url, {std::chrono::seconds(10), std::chrono::seconds(10), 4096});
        ASSERT_FALSE(answer);
        EXPECT_FALSE(answer.error().empty());
    }
}

TEST(HttpClientPost, TheTimeOutBoundsThePostAsAWholeAgainstATricklingPeer) {
    CannedServer server(std::map<std::string, std::string>{});
    // Header lines arrive every 100 ms, so a timer restarted by each arrival would never reach
    // this one second.
    auto created = HttpClient::create(std::chrono::seconds(1));
    ASSERT_TRUE(created) << created.error();
    const auto began = std::chrono::steady_clock::now();
    auto status = (*created)->post_json(server.url("/trickle"), "Bearer t", "{}");
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_FALSE(status) << *status;
    // The peer trickles for up to 20 s, so finishing within 5 s shows that the client gave up by
    // itself and did not wait for the peer to stop.
    EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace quenro::platform
