// The control API against peers that would hold it: idle and slow peers,
// requests without the token that announce a large body, more connections
// than places, more connections than open files, and a flood of large bodies
// without the token. Each runs against the real server on loopback.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>

#include "unit/control/bridge_test_support.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUENRO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENRO_UNDER_ASAN 1
#endif
#endif

namespace quenro {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using testing_support::request_text;

constexpr const char* test_token = "limits-token-0123";

// Blocking sockets need an io_context but never run it; one for all peers,
// so each peer costs exactly one open file.
asio::io_context& peers_context() {
    static asio::io_context io;
    return io;
}

// A blocking client socket on 127.0.0.1:port whose reads are bounded, so a
// test never waits longer than it means to.
class Peer {
public:
    explicit Peer(std::uint16_t port) : socket_(peers_context()) { connect(port); }
    // A socket opened now and connected later, when opening one may no longer be possible.
    Peer() : socket_(peers_context()) {
        boost::system::error_code ignored;
        socket_.open(tcp::v4(), ignored);
    }
    void connect(std::uint16_t port) {
        boost::system::error_code ec;
        socket_.connect({asio::ip::address_v4::loopback(), port}, ec);
        connected_ = !ec;
    }
    bool connected() const { return connected_; }
    void send(const std::string& bytes) {
        boost::system::error_code ignored;
        asio::write(socket_, asio::buffer(bytes), ignored);
    }
    // Everything the server sends until it closes, or until `limit` passes.
    // `closed` tells whether the server closed within the limit.
    std::string read_until_closed(std::chrono::milliseconds limit, bool& closed) {
        std::string received;
        closed = false;
        const auto deadline = Clock::now() + limit;
        socket_.non_blocking(true);
        while (Clock::now() < deadline) {
            char chunk[4096];
            boost::system::error_code ec;
            const std::size_t n = socket_.read_some(asio::buffer(chunk), ec);
            if (ec == asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (ec) {
                closed = true;
                break;
            }
            received.append(chunk, n);
        }
        return received;
    }

private:
    tcp::socket socket_;
    bool connected_ = false;
};

class BridgeLimitsTest : public ::testing::Test {
protected:
    std::uint16_t start(BridgeLimits limits) {
        const std::uint16_t port = testing_support::start_bridge(test_token, dir_.path() / "control.connection.json", limits);
        EXPECT_NE(port, 0) << "the bridge did not start";
        return port;
    }
    static bool health_answers(std::uint16_t port) { return testing_support::exchange(port, request_text("GET", "/health")).status == 200; }

    testing_support::TempDir dir_;
};

TEST_F(BridgeLimitsTest, IdleAndSlowPeersAreCutOffAtTheHeadDeadline) {
    BridgeLimits limits;
    limits.header_deadline = std::chrono::milliseconds(300);
    const auto port = start(limits);

    Peer idle(port);
    Peer slow(port);
    ASSERT_TRUE(idle.connected() && slow.connected());
    const auto began = Clock::now();
    // A byte every 50 ms keeps each read short, but the head as a whole is late.
    std::thread trickle([&] {
        for (char c : std::string("GET /health HTTP/1.1\r\nHost: x\r\n")) {
            slow.send(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    bool idle_closed = false, slow_closed = false;
    EXPECT_EQ(idle.read_until_closed(std::chrono::seconds(5), idle_closed), "");
    EXPECT_TRUE(idle_closed);
    trickle.join();
    EXPECT_EQ(slow.read_until_closed(std::chrono::seconds(5), slow_closed), "");
    EXPECT_TRUE(slow_closed);
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(3));
    EXPECT_TRUE(health_answers(port));
}

TEST_F(BridgeLimitsTest, ARequestWithoutTheTokenIsAnsweredWithoutReadingItsBody) {
    const auto port = start({});
    for (const char* authorization : {"", "Authorization: Bearer wrong-token-01234\r\n"}) {
        SCOPED_TRACE(authorization);
        Peer peer(port);
        ASSERT_TRUE(peer.connected());
        // The head announces a megabyte that never comes: the answer must not wait for it.
        peer.send(std::string("POST /v1/control/press_key HTTP/1.1\r\nHost: x\r\n") + authorization +
                  "Content-Type: application/json\r\nContent-Length: 1000000\r\n\r\n{\"app\":");
        bool closed = false;
        const auto began = Clock::now();
        const std::string answer = peer.read_until_closed(std::chrono::seconds(5), closed);
        EXPECT_EQ(answer.rfind("HTTP/1.1 401 Unauthorized\r\n", 0), 0u) << answer;
        EXPECT_TRUE(closed);
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(2));
    }
}

TEST_F(BridgeLimitsTest, WhenEveryPlaceIsTakenTheLongestWaitingPeerGivesWay) {
    BridgeLimits limits;
    limits.max_connections = 4;
    const auto port = start(limits);
    std::vector<std::unique_ptr<Peer>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<Peer>(port));
        ASSERT_TRUE(idle.back()->connected());
        // In order, so the first is the one that has waited longest.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto began = Clock::now();
    EXPECT_TRUE(health_answers(port));
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2));
    bool closed = false;
    idle.front()->read_until_closed(std::chrono::seconds(2), closed);
    EXPECT_TRUE(closed) << "the longest-waiting peer was left in its place";
}

#ifndef _WIN32
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The open-file limit of this process lowered for one scope.
class LoweredFileLimit {
public:
    explicit LoweredFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~LoweredFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

TEST_F(BridgeLimitsTest, RunningOutOfOpenFilesPassesAndHealthAnswersAfterwards) {
    testing_support::StderrCapture captured;
    const auto port = start({});
    std::vector<std::unique_ptr<Peer>> idle;
    for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<Peer>());
    {
        // Room for 20 more open files: the peers connect, the bridge runs out
        // while accepting them, as with 1,064 idle connections under the
        // usual limit of 1,024.
        LoweredFileLimit limit(open_descriptors() + 20);
        ASSERT_TRUE(limit.ok());
        for (auto& peer : idle) peer->connect(port);
        // Not even the captured log can be opened now: give the bridge time
        // for several failed retries.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        idle.clear();
    }
    EXPECT_NE(captured.text().find("[control bridge] accept failed, retrying: Too many open files (os error 24)\n"),
              std::string::npos)
        << captured.text();
    const auto began = Clock::now();
    bool answered = false;
    while (!answered && Clock::now() - began < std::chrono::seconds(10)) answered = health_answers(port);
    EXPECT_TRUE(answered);
    const std::string log = captured.text();
    EXPECT_EQ(log.find("fatal"), std::string::npos) << log;
    // Printed once for the whole spell, not once per retry.
    const auto first = log.find("accept failed");
    EXPECT_EQ(log.find("accept failed", first + 1), std::string::npos) << log;
}

TEST_F(BridgeLimitsTest, AFloodOfLargeBodiesWithoutTheTokenKeepsMemoryBounded) {
    const auto port = start({});
    ASSERT_TRUE(health_answers(port));
    constexpr int kConnections = 400;
    const std::string head =
        "POST /v1/control/type_text HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: 1000000\r\n\r\n";
    const std::string body(1'000'000, ' ');

    const std::size_t baseline = resident_bytes();
    std::atomic<std::size_t> peak{baseline};
    std::atomic<bool> flooding{true};
    std::thread sampler([&] {
        while (flooding) {
            const std::size_t now = resident_bytes();
            if (now > peak) peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    asio::io_context io;
    // The bridge answers 401 and closes without reading the body, so a peer
    // still sending may see the connection reset before it reads the answer.
    std::atomic<int> refused{0}, reset{0};
    struct Flood {
        explicit Flood(asio::io_context& io) : socket(io) {}
        tcp::socket socket;
        boost::beast::flat_buffer buffer;
        http::response<http::empty_body> response;
    };
    std::vector<std::unique_ptr<Flood>> floods;
    for (int i = 0; i < kConnections; ++i) {
        floods.push_back(std::make_unique<Flood>(io));
        Flood& f = *floods.back();
        f.socket.async_connect({asio::ip::address_v4::loopback(), port}, [&](boost::system::error_code ec) {
            if (ec) return;
            const std::array<asio::const_buffer, 2> request = {asio::buffer(head), asio::buffer(body)};
            asio::async_write(f.socket, request, [](boost::system::error_code, std::size_t) {});
            http::async_read(f.socket, f.buffer, f.response, [&](boost::system::error_code ec, std::size_t) {
                if (!ec && f.response.result() == http::status::unauthorized)
                    ++refused;
                else if (ec)
                    ++reset;
            });
        });
    }
    asio::steady_timer bound(io, std::chrono::seconds(30));
    bound.async_wait([&](boost::system::error_code ec) {
        if (!ec) io.stop();
    });
    std::thread runner([&] {
        io.run_for(std::chrono::seconds(30));
    });
    while (refused + reset < kConnections && !io.stopped())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    io.stop();
    runner.join();
    flooding = false;
    sampler.join();

    const double growth_mib = static_cast<double>(peak - baseline) / (1024.0 * 1024.0);
    RecordProperty("rss_growth_mib", std::to_string(growth_mib));
    std::printf("flood of %d x 1 MB without the token: %d read their 401, %d were reset while sending, "
                "resident memory grew by %.1f MiB\n",
                kConnections, refused.load(), reset.load(), growth_mib);
    EXPECT_EQ(refused + reset, kConnections) << "some peers were never answered";
    EXPECT_GT(refused, 0);
    // AddressSanitizer keeps freed memory in quarantine and adds its shadow,
    // so the resident figure only means something in an ordinary build.
#if !defined(QUENRO_UNDER_ASAN)
    EXPECT_LE(growth_mib, 20.0);
#endif
    floods.clear();
    EXPECT_TRUE(health_answers(port));
}
#endif

}  // namespace
}  // namespace quenro
