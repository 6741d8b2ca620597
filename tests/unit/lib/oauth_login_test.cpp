#include "lib/oauth_login.hpp"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <random>

#include "lib/dispatch_command.hpp"
#include "support/scoped_env.hpp"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUENRO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENRO_TEST_ASAN 1
#endif
#endif
#ifdef QUENRO_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace quenro {
namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kBound = 30s;

const std::string kSuccessPage =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
    "<html><body style='font-family:system-ui;padding:40px;text-align:center'><h1 style='color:#16a34a'>&#10003; "
    "Signed in to Quenro</h1><p>You can close this window and return to the app.</p></body></html>";

std::string failure_page(const std::string& escaped) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
           "<html><body style='font-family:system-ui;padding:40px;text-align:center'><h1 "
           "style='color:#dc2626'>Authentication Failed</h1><p>" +
           escaped + "</p><p style='color:#666'>You can close this window.</p></body></html>";
}

// A loopback port nobody listens on, so parallel test runs do not meet on the real one.
std::uint16_t free_port() {
    boost::asio::io_context io;
    tcp::acceptor probe(io, tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), 0), false);
    return probe.local_endpoint().port();
}

// Listens on `port` the way the next sign-in would: binding fails while a
// listener holds the port, and succeeds while only closed connections linger.
struct PortHolder {
#ifdef _WIN32
    static constexpr bool kReuseAddress = false;
#else
    static constexpr bool kReuseAddress = true;
#endif
    boost::asio::io_context io;
    tcp::acceptor acceptor;
    explicit PortHolder(std::uint16_t port)
        : acceptor(io, tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port), kReuseAddress) {}
};

// Connects to the listener, sends `request`, and answers every byte that
// comes back until the connection ends (a reset counts as the end).
std::string send_callback(std::uint16_t port, const std::string& request, bool end_sending = false) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect(tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port), ec);
    if (ec) return "<connect failed: " + ec.message() + ">";
    boost::asio::write(socket, boost::asio::buffer(request), ec);
    if (end_sending) socket.shutdown(tcp::socket::shutdown_send, ec);
    std::string answer;
    boost::asio::read(socket, boost::asio::dynamic_buffer(answer), ec);
    return answer;
}

// One sign-in running through the command's thread and channel, with the
// browser replaced by a recorder of the address it was asked to open.
class SignIn {
public:
    explicit SignIn(std::string server = "http://127.0.0.1:8787", std::string provider = "github",
                    std::function<void(SignInSetup&)> adjust = {}) {
        setup_.port = free_port();
        setup_.open_browser = [opened = opened_](const std::string& address) -> Result<void> {
            opened->set_value(address);
            return {};
        };
        if (adjust) adjust(setup_);
        address_ = opened_->get_future();
        result_ = std::async(std::launch::async, [server, provider, setup = setup_] {
            return oauth_login(server, provider, setup);
        });
    }

    std::uint16_t port() const { return setup_.port; }

    // The address handed to the browser, once the listener waits.
    std::string browser_address() {
        if (address_.wait_for(kBound) != std::future_status::ready) return "<browser never asked>";
        return address_.get();
    }
    bool browser_asked() { return address_.wait_for(0s) == std::future_status::ready; }
    bool ended() { return result_.wait_for(0s) == std::future_status::ready; }

    Result<std::string> result() {
        if (result_.wait_for(kBound) != std::future_status::ready) throw std::runtime_error("sign-in never ended");
        return result_.get();
    }

private:
    SignInSetup setup_;
    std::shared_ptr<std::promise<std::string>> opened_ = std::make_shared<std::promise<std::string>>();
    std::future<std::string> address_;
    std::future<Result<std::string>> result_;
};

// What a browser sends when it follows the service's redirect: a GET, or
// the form's POST again after a 307 or 308, with its body.
std::string browser_return(const std::string& query, const std::string& method = "GET",
                           const std::string& more_headers = "", const std::string& body = "") {
    return method + " /callback?" + query + " HTTP/1.1\r\nHost: 127.0.0.1:19285\r\n" + more_headers +
           "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-User: ?1\r\n"
           "Sec-Fetch-Dest: document\r\nAccept: text/html\r\n\r\n" +
           body;
}

// As many cookies as a browser keeps for one host (180 of 4 KiB), set on
// 127.0.0.1 by other programs and sent along with the browser's return.
std::string long_cookie_header() {
    std::string header = "Cookie: ";
    for (int i = 0; i < 180; ++i) header += (i ? "; c" : "c") + std::to_string(i) + "=" + std::string(4090, 'v');
    return header + "\r\n";
}

std::string form_body_headers(std::size_t length) {
    return "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(length) + "\r\n";
}

TEST(OauthLogin, AnswersTheCallbacksOutcomeWithItsPage) {
    const std::string control_refusal = "sign-in failed: the token in the callback holds a control character";
    const std::string utf8_refusal = "sign-in failed: the token in the callback is not valid UTF-8";
    const std::string empty_refusal = "sign-in failed: the callback carried an empty token";
    const std::string header_refusal =
        "sign-in failed: the token in the callback holds a character above U+00FF, which no request header can carry";
    const struct {
        const char* name;
        std::string request;
        bool succeeds;
        std::string outcome;  // the token or the error text
        std::string page;     // "" for no page
    } cases[] = {
        {"token", "GET /callback?token=a%2Bb+c%2f HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true, "a+b c/", kSuccessPage},
        {"error before token", "GET /?error=access+denied&token=t HTTP/1.1\r\n\r\n", false, "access denied",
         failure_page("access denied")},
        {"token before error", "GET /?token=t&error=access%20denied HTTP/1.1\r\n\r\n", false, "access denied",
         failure_page("access denied")},
        {"error escaped on the page", "GET /?error=%3Cb%3Ebad%3C/b%3E+%26+%22q%22+%27a%27 HTTP/1.1\r\n\r\n", false,
         "<b>bad</b> & \"q\" 'a'", failure_page("&lt;b&gt;bad&lt;/b&gt; &amp; &quot;q&quot; &#39;a&#39;")},
        {"no query", "GET /callback HTTP/1.1\r\n\r\n", false, "invalid callback URL (no query)", ""},
        {"neither key", "GET /?state=1&tokens=x&Token=y HTTP/1.1\r\n\r\n", false, "no token in callback", ""},
        {"the browser's return", browser_return("token=tok-1.2_3"), true, "tok-1.2_3", kSuccessPage},
        {"protocol before the query", "GET / HTTP/1.1?token=abc HTTP/1.1\r\n\r\n", true, "abc", kSuccessPage},
        {"stray percent signs", "GET /?token=100%+%zz%4g%4 HTTP/1.1\r\n\r\n", true, "100% %zz%4g%4",
         kSuccessPage},
        {"later pair wins", "GET /?token=first&token=second=2 HTTP/1.1\r\n\r\n", true, "second=2", kSuccessPage},
        {"latin-1 token", "GET /?token=%C3%A4%C3%BF HTTP/1.1\r\n\r\n", true, "\u00e4\u00ff", kSuccessPage},
        // Tokens that would be stored and sent in every request's header.
        {"key without value", "GET /?token HTTP/1.1\r\n\r\n", false, empty_refusal, failure_page(empty_refusal)},
        {"empty value", browser_return("token="), false, empty_refusal, failure_page(empty_refusal)},
        {"carriage return", browser_return("token=a%0Db"), false, control_refusal, failure_page(control_refusal)},
        {"line feed", browser_return("token=a%0Ab"), false, control_refusal, failure_page(control_refusal)},
        {"nul", browser_return("token=a%00b"), false, control_refusal, failure_page(control_refusal)},
        {"tab", browser_return("token=a%09b"), false, control_refusal, failure_page(control_refusal)},
        {"delete", browser_return("token=a%7F"), false, control_refusal, failure_page(control_refusal)},
        {"c1 control", browser_return("token=a%C2%85b"), false, control_refusal, failure_page(control_refusal)},
        {"line break after the query", "GET / HTTP/1.1?token=abc\r\n\r\n", false, control_refusal,
         failure_page(control_refusal)},
        {"invalid utf-8 decoded", browser_return("token=a%FFb"), false, utf8_refusal, failure_page(utf8_refusal)},
        {"truncated utf-8", browser_return("token=a%C3"), false, utf8_refusal, failure_page(utf8_refusal)},
        {"surrogate", browser_return("token=%ED%A0%80"), false, utf8_refusal, failure_page(utf8_refusal)},
        // The page cannot put these in its `authorization` header.
        {"euro sign", browser_return("token=a%C3%A4%E2%82%AC"), false, header_refusal, failure_page(header_refusal)},
        {"emoji", browser_return("token=%F0%9F%98%80"), false, header_refusal, failure_page(header_refusal)},
        {"cyrillic", browser_return("token=%D0%96"), false, header_refusal, failure_page(header_refusal)},
    };
    for (const auto& c : cases) {
        SignIn sign_in;
        ASSERT_NE(sign_in.browser_address(), "<browser never asked>") << c.name;
        const auto page = send_callback(sign_in.port(), c.request);
        auto result = sign_in.result();
        EXPECT_EQ(result.ok(), c.succeeds) << c.name;
        EXPECT_EQ(result.ok() ? *result : result.error(), c.outcome) << c.name;
        EXPECT_EQ(page, c.page) << c.name;
    }
}

TEST(OauthLogin, ALineEndedByTheConnectionIsTheWholeLine) {
    SignIn sign_in;
    sign_in.browser_address();
    const auto page = send_callback(sign_in.port(), "GET /?token=xyz", /*end_sending=*/true);
    auto result = sign_in.result();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, "xyz");
    EXPECT_EQ(page, kSuccessPage);
}

TEST(OauthLogin, OpensTheProvidersPageOnTheServiceAddress) {
    const struct {
        const char* server;
        const char* provider;
        const char* address;
    } cases[] = {
        {"https://quenro.test", "github", "https://quenro.test/auth/github?client=desktop"},
        {"https://quenro.test//", "github", "https://quenro.test/auth/github?client=desktop"},
        {"http://127.0.0.1:8787/base/", "google", "http://127.0.0.1:8787/base/auth/google/signin?client=desktop"},
    };
    for (const auto& c : cases) {
        SignIn sign_in(c.server, c.provider);
        EXPECT_EQ(sign_in.browser_address(), c.address);
        send_callback(sign_in.port(), "GET /?token=t HTTP/1.1\r\n\r\n");
        EXPECT_TRUE(sign_in.result().ok()) << c.server;
    }
}

TEST(OauthLogin, RefusesBeforeTheBrowserIsAsked) {
    const struct {
        const char* server;
        const char* provider;
        const char* error;
    } cases[] = {
        {"https://quenro.test", "GitHub", "unknown provider: GitHub"},
        {"https://quenro.test", "", "unknown provider: "},
        {"file:///etc/passwd", "github",
         "couldn't open browser: the service address must begin with http:// or https://"},
        {"javascript:alert(1)//", "google",
         "couldn't open browser: the service address must begin with http:// or https://"},
        {"", "github", "couldn't open browser: the service address must begin with http:// or https://"},
    };
    for (const auto& c : cases) {
        SignIn sign_in(c.server, c.provider);
        auto result = sign_in.result();
        ASSERT_FALSE(result.ok()) << c.provider;
        EXPECT_EQ(result.error(), c.error);
        EXPECT_FALSE(sign_in.browser_asked()) << c.server;
        // The port was bound and is free again.
        EXPECT_NO_THROW(PortHolder{sign_in.port()}) << c.server;
    }
}

TEST(OauthLogin, TheProviderIsLookedUpOnlyOnceThePortIsBound) {
    const auto port = free_port();
    PortHolder holder(port);
    SignIn sign_in("https://quenro.test", "GitHub", [port](SignInSetup& setup) { setup.port = port; });
    auto result = sign_in.result();
    ASSERT_FALSE(result.ok());
    const std::string prefix = "could not bind 127.0.0.1:" + std::to_string(port) + " (";
    EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
    EXPECT_NE(result.error().find("(os error "), std::string::npos) << result.error();
}

TEST(OauthLogin, ASecondSignInWhileOneWaitsFailsAtOnce) {
    SignIn first;
    first.browser_address();
    const auto port = first.port();
    SignIn second("http://127.0.0.1:8787", "google", [port](SignInSetup& setup) { setup.port = port; });
    auto refused = second.result();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind("could not bind 127.0.0.1:" + std::to_string(port) + " (", 0), 0u)
        << refused.error();
    EXPECT_FALSE(second.browser_asked());

    // The first is unaffected and still takes its callback.
    send_callback(port, "GET /?token=first HTTP/1.1\r\n\r\n");
    auto result = first.result();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, "first");
}

TEST(OauthLogin, BoundedWaitsFreeThePort) {
    SignIn no_browser_return("http://127.0.0.1:8787", "github", [](SignInSetup& setup) {
        setup.callback_bound = 300ms;
    });
    auto result = no_browser_return.result();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "sign-in timed out: the browser did not come back within 300 ms");
    EXPECT_NO_THROW(PortHolder{no_browser_return.port()});

    // A connection that never finishes its head is closed on its own
    // deadline; the wait itself still ends on time.
    SignIn unfinished_head("http://127.0.0.1:8787", "github", [](SignInSetup& setup) {
        setup.callback_bound = 1500ms;
        setup.request_head_bound = 200ms;
    });
    unfinished_head.browser_address();
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), unfinished_head.port()));
    boost::asio::write(socket, boost::asio::buffer(std::string("GET /?token=never-finished")));
    std::string answer;
    boost::system::error_code ec;
    boost::asio::read(socket, boost::asio::dynamic_buffer(answer), ec);  // the listener closes it
    EXPECT_EQ(ec, boost::asio::error::eof) << ec.message();
    EXPECT_EQ(answer, "");
    EXPECT_FALSE(unfinished_head.ended());
    auto timed_out = unfinished_head.result();
    ASSERT_FALSE(timed_out.ok());
    EXPECT_EQ(timed_out.error(), "sign-in timed out: the browser did not come back within 1500 ms");
    EXPECT_NO_THROW(PortHolder{unfinished_head.port()});

    // A line feed as the 8,192nd byte of the request line still fits.
    SignIn longest_line;
    longest_line.browser_address();
    const std::string head = "GET /?token=";
    const std::string tail = " HTTP/1.1\r\n";
    const std::string token(8192 - head.size() - tail.size(), 't');
    send_callback(longest_line.port(), head + token + tail + "\r\n");
    auto longest = longest_line.result();
    ASSERT_TRUE(longest.ok()) << longest.error();
    EXPECT_EQ(*longest, token);
}

// Requests that are not the browser's return are answered with a refusal
// and the sign-in goes on waiting: any page can reach the listener, and must
// not sign the app in to an account of its choosing.
TEST(OauthLogin, RefusesRequestsThatAreNotTheBrowsersReturn) {
    const std::string host = "Host: 127.0.0.1:19285\r\n";
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"fetch", "GET /x?token=EVIL HTTP/1.1\r\n" + host +
                      "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: empty\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"frame", "GET /?token=EVIL HTTP/1.1\r\n" + host +
                      "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"image", "GET /?token=EVIL HTTP/1.1\r\n" + host + "sec-fetch-dest: image\r\nsec-fetch-mode: no-cors\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"mode alone", "GET /?token=EVIL HTTP/1.1\r\n" + host + "SEC-FETCH-MODE:cors\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"frame behind a long cookie", "GET /?token=EVIL HTTP/1.1\r\n" + host + long_cookie_header() +
                                           "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"two modes", "GET /?token=EVIL HTTP/1.1\r\n" + host +
                          "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Mode: cors\r\nSec-Fetch-Dest: document\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\n"},
        // A form that a page posts without fetch metadata (no browser of
        // today) cannot be told from the browser's return.
        {"post", "POST /?token=EVIL HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed\r\n"},
        {"post with the mode alone", "POST /?token=EVIL HTTP/1.1\r\n" + host + "Sec-Fetch-Mode: navigate\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed\r\n"},
        {"post of a fetch", "POST /?token=EVIL HTTP/1.1\r\n" + host + form_body_headers(3) +
                                "Sec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: empty\r\n\r\na=b",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"post into a frame", "POST /?token=EVIL HTTP/1.1\r\n" + host + form_body_headers(3) +
                                  "Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe\r\n\r\na=b",
         "HTTP/1.1 403 Forbidden\r\n"},
        {"lower-case method", "get /?token=EVIL HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\n"},
        {"raw bytes that are not utf-8", "GET /?token=\xFF HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"request line too long", "GET /?token=" + std::string(9000, 'x'), "HTTP/1.1 414 URI Too Long\r\n"},
        {"head too long", "GET /?token=EVIL HTTP/1.1\r\nCookie: " + std::string(1100'000, 'c') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
    };
    for (const auto& c : cases) {
        SignIn sign_in;
        sign_in.browser_address();
        const auto refusal = send_callback(sign_in.port(), c.request);
        EXPECT_EQ(refusal.substr(0, std::string(c.status).size()), c.status) << c.name;
        EXPECT_NE(refusal.find("Not a sign-in callback"), std::string::npos) << c.name;
        EXPECT_FALSE(sign_in.ended()) << c.name;
        EXPECT_EQ(send_callback(sign_in.port(), browser_return("token=real")), kSuccessPage) << c.name;
        auto result = sign_in.result();
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
        EXPECT_EQ(*result, "real") << c.name;
    }
}

// The browser's return as browsers send it: after a form post that the
// service answers with a 307 or 308 it is a POST again, body and all; and it
// carries every cookie that other programs set on 127.0.0.1.
TEST(OauthLogin, TakesTheBrowsersReturnHoweverItArrives) {
    const std::string form_body = "state=" + std::string(256 * 1024, 's');
    const struct {
        const char* name;
        std::string request;
        const char* token;
    } cases[] = {
        {"post after a 307", browser_return("token=posted", "POST", form_body_headers(3), "a=b"), "posted"},
        {"post with a long body", browser_return("token=long", "POST", form_body_headers(form_body.size()), form_body),
         "long"},
        {"put", browser_return("token=put", "PUT", "Content-Length: 0\r\n"), "put"},
        {"a full cookie jar", browser_return("token=jar", "GET", long_cookie_header()), "jar"},
        {"a post with a full cookie jar",
         browser_return("token=both", "POST", long_cookie_header() + form_body_headers(3), "a=b"), "both"},
    };
    for (const auto& c : cases) {
        // Bounded, so that a refused return does not keep the test waiting.
        SignIn sign_in("http://127.0.0.1:8787", "github", [](SignInSetup& setup) { setup.callback_bound = 20s; });
        sign_in.browser_address();
        // The page arrives whole: the listener reads the body before it closes.
        EXPECT_EQ(send_callback(sign_in.port(), c.request), kSuccessPage) << c.name;
        auto result = sign_in.result();
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
        EXPECT_EQ(*result, c.token) << c.name;
    }
}

// Browsers open connections ahead of time that send nothing; neither they
// nor a local process that does the same may stand in the way of the
// browser's own request.
TEST(OauthLogin, SilentConnectionsDoNotHoldUpTheCallback) {
    SignIn sign_in;
    sign_in.browser_address();
    boost::asio::io_context io;
    std::vector<tcp::socket> silent;
    for (int i = 0; i < 3; ++i) {
        silent.emplace_back(io);
        silent.back().connect(tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), sign_in.port()));
    }
    boost::asio::write(silent.back(), boost::asio::buffer(std::string("GET /?token=half")));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(send_callback(sign_in.port(), browser_return("token=real")), kSuccessPage);
    auto result = sign_in.result();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(*result, "real");
    // Far below the 10 s that each connection is given for its head.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // The sign-in closed them when it ended.
    for (auto& socket : silent) {
        char byte = 0;
        boost::system::error_code ec;
        socket.read_some(boost::asio::buffer(&byte, 1), ec);
        EXPECT_TRUE(ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset) << ec.message();
    }
}

// A connection that sends nothing is let go soon, well before one that
// sends its head slowly, which is given the whole head's deadline.
TEST(OauthLogin, ASilentConnectionIsLetGoSoon) {
    SignIn sign_in;
    sign_in.browser_address();
    boost::asio::io_context io;
    const tcp::endpoint listener(boost::asio::ip::make_address_v4("127.0.0.1"), sign_in.port());
    tcp::socket silent(io), slow(io);
    silent.connect(listener);
    slow.connect(listener);
    boost::asio::write(slow, boost::asio::buffer(std::string("GET /?tok")));
    const auto started = std::chrono::steady_clock::now();
    char byte = 0;
    boost::system::error_code ec;
    silent.read_some(boost::asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, boost::asio::error::eof) << ec.message();
    // Far below the 10 s that a head is given.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
    slow.non_blocking(true);
    slow.read_some(boost::asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, boost::asio::error::would_block) << "the slow connection was closed: " << ec.message();
    EXPECT_EQ(send_callback(sign_in.port(), browser_return("token=real")), kSuccessPage);
    EXPECT_TRUE(sign_in.result().ok());
}

// What a sign-in that did not release what it held would leave behind.
struct Footprint {
    std::size_t handles = 0;
    std::optional<std::size_t> heap_in_use;  // where the allocator tells
};

Footprint footprint() {
    Footprint now;
#ifdef _WIN32
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    now.handles = handles;
#else
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++now.handles;
#ifdef QUENRO_TEST_ASAN
    now.heap_in_use = __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    now.heap_in_use = info.uordblks + info.hblkhd;
#endif
#endif
    return now;
}

// The test holds both ends of every connection; a process limit of 1,024
// file handles (a common default) would not hold them.
bool enough_file_handles(std::size_t wanted) {
#ifdef _WIN32
    (void)wanted;
    return true;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
#endif
}

// Sends one byte a second on each of its connections until stopped,
// counting its rounds.
class Dripper {
public:
    explicit Dripper(std::vector<tcp::socket>& sockets)
        : thread_([this, &sockets](std::stop_token stop) {
              std::mutex mutex;
              std::unique_lock lock(mutex);
              std::condition_variable_any wake;
              while (!stop.stop_requested()) {
                  for (auto& socket : sockets) {
                      boost::system::error_code ignored;  // the listener may have let it go
                      boost::asio::write(socket, boost::asio::buffer("E", 1), ignored);
                  }
                  ++rounds_;
                  wake.wait_for(lock, stop, 1s, [] { return false; });
              }
          }) {}
    int rounds() const { return rounds_; }

private:
    std::atomic<int> rounds_{0};
    std::jthread thread_;
};

TEST(OauthLogin, ACrowdOfIdleConnectionsDoesNotKeepTheBrowserOut) {
    constexpr std::size_t kSilent = 1000;
    constexpr std::size_t kSlow = 100;
    if (!enough_file_handles(2 * (kSilent + kSlow) + 200))
        GTEST_SKIP() << "the process may not open the " << 2 * (kSilent + kSlow) << " sockets of both ends";
    // A first sign-in, so that what is made once for a process counts in
    // neither figure.
    {
        SignIn warm_up;
        warm_up.browser_address();
        send_callback(warm_up.port(), browser_return("token=warm"));
        ASSERT_TRUE(warm_up.result().ok());
    }
    const Footprint before = footprint();
    {
        // Bounded, so that a listener that never serves the browser ends the test.
        SignIn sign_in("http://127.0.0.1:8787", "github", [](SignInSetup& setup) { setup.callback_bound = 20s; });
        sign_in.browser_address();
        const tcp::endpoint listener(boost::asio::ip::make_address_v4("127.0.0.1"), sign_in.port());
        boost::asio::io_context io;
        std::vector<tcp::socket> silent, slow;
        for (std::size_t i = 0; i < kSilent; ++i) {
            silent.emplace_back(io);
            silent.back().connect(listener);
        }
        for (std::size_t i = 0; i < kSlow; ++i) {
            slow.emplace_back(io);
            slow.back().connect(listener);
        }
        {
            Dripper dripper(slow);
            const auto deadline = std::chrono::steady_clock::now() + kBound;
            while (dripper.rounds() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);

            const auto started = std::chrono::steady_clock::now();
            EXPECT_EQ(send_callback(sign_in.port(), browser_return("token=real")), kSuccessPage);
            const auto took = std::chrono::steady_clock::now() - started;
            EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
            auto result = sign_in.result();
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(*result, "real");
        }
    }
    const Footprint after = footprint();
    EXPECT_EQ(after.handles, before.handles);
    if (before.heap_in_use && after.heap_in_use) {
        // 1,100 connections' state is megabytes; what one process keeps
        // for its threads is far less.
        EXPECT_LT(*after.heap_in_use, *before.heap_in_use + 512 * 1024)
            << "heap in use: " << *before.heap_in_use << " before, " << *after.heap_in_use << " after";
    }
}

// A full listener makes room by letting go the oldest connection that has
// not sent a whole head, not one whose request it has answered already.
TEST(OauthLogin, AFullListenerLetsTheOldestUnfinishedConnectionGo) {
    // With the two below, one more than the listener reads at once.
    constexpr std::size_t kCrowd = kSignInConnectionsAtOnce - 1;
    if (!enough_file_handles(2 * kCrowd + 200))
        GTEST_SKIP() << "the process may not open the " << 2 * kCrowd << " sockets of both ends";
    // No deadline of a connection ends within the test: only making room does.
    SignIn sign_in("http://127.0.0.1:8787", "github", [](SignInSetup& setup) {
        setup.callback_bound = 60s;
        setup.first_byte_bound = 60s;
        setup.request_head_bound = 60s;
    });
    sign_in.browser_address();
    const tcp::endpoint listener(boost::asio::ip::make_address_v4("127.0.0.1"), sign_in.port());
    boost::asio::io_context io;
    tcp::socket answered(io), oldest_silent(io);
    answered.connect(listener);
    boost::asio::write(answered, boost::asio::buffer(std::string("GET /?token=EVIL HTTP/1.1\r\nSec-Fetch-Dest: image\r\n\r\n")));
    std::string refusal;
    boost::system::error_code ec;
    boost::asio::read(answered, boost::asio::dynamic_buffer(refusal), ec);  // the page, then the end of its sending
    ASSERT_EQ(refusal.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << refusal;
    oldest_silent.connect(listener);
    std::vector<tcp::socket> crowd;
    for (std::size_t i = 0; i < kCrowd; ++i) {
        crowd.emplace_back(io);
        crowd.back().connect(listener);
    }
    const auto started = std::chrono::steady_clock::now();
    char byte = 0;
    oldest_silent.read_some(boost::asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, boost::asio::error::eof) << ec.message();
    // Let go to make room, not at the end of the sign-in's 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(send_callback(sign_in.port(), browser_return("token=real")), kSuccessPage);
    EXPECT_TRUE(sign_in.result().ok());
}

TEST(OauthLogin, BrowserAndThreadFailuresReachTheCommand) {
    SignIn no_browser("http://127.0.0.1:8787", "github", [](SignInSetup& setup) {
        setup.open_browser = [](const std::string&) -> Result<void> { return fail("xdg-open was not found on PATH"); };
    });
    auto refused = no_browser.result();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "couldn't open browser: xdg-open was not found on PATH");

    // A listener thread that ends without sending leaves the channel closed.
    SignIn broken("http://127.0.0.1:8787", "github", [](SignInSetup& setup) {
        setup.open_browser = [](const std::string&) -> Result<void> { throw std::runtime_error("opener crashed"); };
    });
    auto closed = broken.result();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error(), "channel error: receiving on a closed channel");
    EXPECT_NO_THROW(PortHolder{broken.port()});
}

#ifndef _WIN32
// The command as the page calls it, on the real port and through the real
// opener: an `xdg-open` of ours first on PATH records the address it was
// given. (Not under Wine: the windows opener is the shell's open verb, which
// would start Wine's own browser.)
TEST(OauthLoginCommand, SignsInThroughTheDefaultBrowserOnPort19285) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::temp_directory_path() / ("quenro-xdg-open-" + std::to_string(std::random_device()()));
    fs::create_directories(bin);
    const fs::path recorded = bin / "address";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << recorded.string() << ".part\"\nmv \""
               << recorded.string() << ".part\" \"" << recorded.string() << "\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    testing::ScopedEnv path("PATH", bin.string() + ":" + (old_path ? old_path : "/usr/bin:/bin"));

    auto promise = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    auto answered = promise->get_future();
    shell::Responder responder([promise](bool ok, std::string text) { promise->set_value({ok, std::move(text)}); });
    ASSERT_TRUE(dispatch_command({"oauth_login",
                                  nlohmann::json{{"server", "http://127.0.0.1:8787/"}, {"provider", "google"}},
                                  nullptr, std::move(responder)}));

    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!fs::exists(recorded) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    std::ifstream address_file(recorded);
    std::string address((std::istreambuf_iterator<char>(address_file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(address, "http://127.0.0.1:8787/auth/google/signin?client=desktop");

    const auto page = send_callback(19285, "GET /callback?token=tok%2Ben HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(page, kSuccessPage);
    ASSERT_EQ(answered.wait_for(kBound), std::future_status::ready);
    const auto [ok, json] = answered.get();
    EXPECT_TRUE(ok);
    EXPECT_EQ(json, "\"tok+en\"");
    fs::remove_all(bin);
}
#endif

}  // namespace
}  // namespace quenro
