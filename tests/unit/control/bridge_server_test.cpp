/*
 * Sends raw HTTP requests to a bridge on loopback and compares status, headers and body. The
 * tables pin down the order in which a request is judged: the token first, then path and method,
 * then the body, and last the operation itself, which here answers 400 because it is not
 * implemented. /health is let through without a token. The server tests share one bridge, started
 * before the first of them, while BridgeTokenCheckTest calls the token check directly and needs no
 * server.
 */
#include <gtest/gtest.h>

#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "unit/control/bridge_test_support.hpp"

namespace quenro {
namespace {

using testing_support::exchange;
using testing_support::HttpAnswer;
using testing_support::request_text;

// The final 3 matters: one case below swaps it for a 4 to get a wrong token of the same length.
constexpr const char* test_token = "test-token-0123";

// One bridge for the whole suite: the token check and the routes do not
// depend on which connection or test is asking.
class BridgeServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir();
        port_ = testing_support::start_bridge(test_token, dir_->path() / "control.connection.json");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A failed start leaves port_ at 0. The fatal assertion then ends each test here, before it
    // sends anything to a port that nobody serves.
    void SetUp() override { ASSERT_NE(port_, 0) << "the bridge did not start"; }

    static HttpAnswer send(const std::string& raw) { return exchange(port_, raw); }
    // Ends in a line break, so that further header lines can be appended directly.
    static std::string authorized() { return std::string("Authorization: Bearer ") + test_token + "\r\n"; }

    // Static, because gtest makes a new fixture object for each test while the folder and the port
    // must last for the whole suite.
    static inline testing_support::TempDir* dir_ = nullptr;
    static inline std::uint16_t port_ = 0;
};

struct AuthCase {
    const char* name;
    std::string method;
    std::string target;
    // Whole header lines, each with its own \r\n, or nothing.
    std::string headers;
    int status;
};

TEST_F(BridgeServerTest, TokenCheckCoversEveryPathButHealth) {
    const std::string token = test_token;
    // An accepted token shows as 400 on list_apps, where the operation answers that it is not
    // implemented, and as 404 on a path without a route. So the row with the right header first
    // expects 400: its token passed, and the second header was ignored.
    const AuthCase cases[] = {
        {"health without token", "GET", "/health", "", 200},
        {"health with query", "GET", "/health?probe=1", "", 200},
        {"health with a wrong token", "GET", "/health", "authorization: nope\r\n", 200},
        {"health with trailing slash", "GET", "/health/", "", 401},
        {"health in capitals", "GET", "/HEALTH", "", 401},
        {"health by POST", "POST", "/health", "", 405},
        {"unrouted without token", "GET", "/nowhere", "", 401},
        {"unrouted with token", "GET", "/nowhere", "authorization: Bearer " + token + "\r\n", 404},
        {"header name in any case", "GET", "/nowhere", "AUTHORIZATION: Bearer " + token + "\r\n", 404},
        {"lower-case scheme", "POST", "/v1/control/list_apps", "authorization: bearer " + token + "\r\n", 401},
        {"token alone", "POST", "/v1/control/list_apps", "authorization: " + token + "\r\n", 401},
        {"token and a blank", "POST", "/v1/control/list_apps", "authorization: " + token + " \r\n", 401},
        {"token one byte short", "POST", "/v1/control/list_apps",
         "authorization: Bearer " + token.substr(0, token.size() - 1) + "\r\n", 401},
        {"token one byte longer", "POST", "/v1/control/list_apps", "authorization: Bearer " + token + "x\r\n", 401},
        {"same length, last byte differs", "POST", "/v1/control/list_apps",
         "authorization: Bearer " + token.substr(0, token.size() - 1) + "4\r\n", 401},
        {"two blanks after the scheme", "POST", "/v1/control/list_apps", "authorization: Bearer  " + token + "\r\n",
         401},
        {"byte outside visible ASCII", "POST", "/v1/control/list_apps",
         "authorization: Bearer " + token + "\xC3\xA9\r\n", 401},
        {"only the first header counts (wrong first)", "POST", "/v1/control/list_apps",
         "authorization: wrong\r\nauthorization: Bearer " + token + "\r\n", 401},
        {"only the first header counts (right first)", "POST", "/v1/control/list_apps",
         "authorization: Bearer " + token + "\r\nauthorization: wrong\r\n", 400},
        {"no header", "POST", "/v1/control/list_apps", "", 401},
        {"known path, wrong method, with token", "GET", "/v1/control/press_key",
         "authorization: Bearer " + token + "\r\n", 405},
        {"known path, wrong method, without token", "GET", "/v1/control/press_key", "", 401},
    };
    for (const auto& c : cases) {
        HttpAnswer answer = send(request_text(c.method, c.target, c.headers));
        EXPECT_EQ(answer.status, c.status) << c.name;
        // These refusals carry no body; the status alone gives the reason.
        if (c.status == 401 || c.status == 404 || c.status == 405) {
            EXPECT_EQ(answer.body, "") << c.name;
        }
    }
}

struct PresentedCase {
    const char* name;
    std::string token;                      // the bridge's token
    std::optional<std::string> presented;   // the authorization header; none: no header
    bool passes;
};

// Called directly, so a token that no client could send in a request can be
// presented byte for byte.
TEST(BridgeTokenCheckTest, OnlyVisibleAsciiAndTabCanMatch) {
    // The expected text is "Bearer " plus the bridge's token. In three rows the header equals it
    // byte for byte and must still be refused, because a byte beyond ASCII, a control character
    // other than tab, or DEL rules out a match.
    const PresentedCase cases[] = {
        {"equal", "tok", "Bearer tok", true},
        {"a tab inside", "t\tk", "Bearer t\tk", true},
        {"equal but not ASCII", "t\xC3\xA9k", "Bearer t\xC3\xA9k", false},
        {"equal but a control character", "t\x01k", "Bearer t\x01k", false},
        {"equal but DEL", "t\x7Fk", "Bearer t\x7Fk", false},
        {"empty token, no header", "", std::nullopt, false},
        {"empty token, empty value", "", "", false},
    };
    for (const auto& c : cases) {
        boost::beast::http::fields headers;
        if (c.presented) headers.insert(boost::beast::http::field::authorization, *c.presented);
        EXPECT_EQ(require_bearer_token("/v1/control/list_apps", headers, "Bearer " + c.token), c.passes) << c.name;
    }
    // Passes with no headers at all, so the exemption for /health lies in require_bearer_token
    // itself and not in the routing.
    EXPECT_TRUE(require_bearer_token("/health", {}, "Bearer tok"));
}

TEST_F(BridgeServerTest, HealthAnswersItsJson) {
    HttpAnswer answer = send(request_text("GET", "/health"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, "application/json");
    EXPECT_EQ(answer.body, R"({"ok":true,"service":"quenro-control"})");
    // Only the status is checked, since an answer to HEAD carries no body. HEAD is served along
    // with GET, which is why the Allow header below names both.
    HttpAnswer head = send(request_text("HEAD", "/health"));
    EXPECT_EQ(head.status, 200);
    HttpAnswer wrong_method = send(request_text("DELETE", "/health"));
    EXPECT_EQ(wrong_method.status, 405);
    EXPECT_EQ(wrong_method.allow, "GET, HEAD");
}

TEST_F(BridgeServerTest, EveryOperationAnswersItsNotImplementedText) {
    // Each body is a complete record for its operation. The 400 therefore comes from the operation
    // and not from the body checks, and the exact text compared below tells the two apart.
    const std::pair<const char*, const char*> routes[] = {
        {"list_apps", R"({})"},
        {"get_app_state", R"({"app":"Finder"})"},
        {"perform_action", R"({"app":"Finder","element_id":"e1","action":"press"})"},
        {"set_value", R"({"app":"Finder","element_id":"e1","value":"v"})"},
        {"type_text", R"({"app":"Finder","text":"hello"})"},
        {"press_key", R"({"app":"Finder","key":"Return"})"},
    };
    for (const auto& [name, body] : routes) {
        HttpAnswer answer = send(request_text("POST", std::string("/v1/control/") + name,
                                              authorized() + "Content-Type: application/json\r\n", body));
        EXPECT_EQ(answer.status, 400) << name;
        EXPECT_EQ(answer.content_type, "text/plain; charset=utf-8") << name;
        EXPECT_EQ(answer.body, std::string("control: ") + name + " not implemented on this platform");
    }
    // list_apps reads no body at all, so neither a missing one nor a type matters.
    HttpAnswer bare = send(request_text("POST", "/v1/control/list_apps", authorized()));
    EXPECT_EQ(bare.status, 400);
    EXPECT_EQ(bare.body, "control: list_apps not implemented on this platform");
}

struct BodyCase {
    const char* name;
    std::string content_type;  // empty: no header
    std::string body;
    int status;
};

TEST_F(BridgeServerTest, BodiesThatAreNotTheRecordAreRefusedBeforeTheOperation) {
    const std::string valid = R"({"app":"Finder","key":"Return"})";
    // 400 has two meanings in this table: a valid record reaches the operation, which is not
    // implemented, while text that is not JSON fails on its syntax. Well-formed JSON of the wrong
    // shape gets 422. The last row is 1,048,577 blanks, one byte over 1 MiB; it is no JSON either,
    // so its 413 shows that size is judged before content.
    const BodyCase cases[] = {
        {"json", "application/json", valid, 400},
        {"json with charset", "application/json; charset=utf-8", valid, 400},
        {"json in capitals", "Application/JSON", valid, 400},
        {"a +json type", "application/vnd.quenro+json", valid, 400},
        {"no content type", "", valid, 415},
        {"text/plain", "text/plain", valid, 415},
        {"json as text type", "text/json", valid, 415},
        {"a json-like subtype", "application/jsonx", valid, 415},
        {"missing app", "application/json", R"({"key":"Return"})", 422},
        {"app as a number", "application/json", R"({"app":5,"key":"Return"})", 422},
        {"app twice", "application/json", R"({"app":"a","app":"b","key":"Return"})", 422},
        {"an array", "application/json", R"(["Finder","Return"])", 422},
        {"truncated", "application/json", R"({"app":"Finder","ke)", 400},
        {"not json", "application/json", "app=Finder", 400},
        {"empty", "application/json", "", 400},
        {"too large", "application/json", std::string(1024 * 1024 + 1, ' '), 413},
    };
    for (const auto& c : cases) {
        std::string headers = authorized();
        if (!c.content_type.empty()) headers += "Content-Type: " + c.content_type + "\r\n";
        HttpAnswer answer = send(request_text("POST", "/v1/control/press_key", headers, c.body));
        EXPECT_EQ(answer.status, c.status) << c.name;
        // Separates the two kinds of 400: only the valid record may get the operation's fixed
        // text.
        if (c.status == 400 && c.body == valid) {
            EXPECT_EQ(answer.body, "control: press_key not implemented on this platform") << c.name;
        } else {
            // An empty or all-blank answer gives npos and fails; the wording itself is left open.
            EXPECT_NE(answer.body.find_first_not_of(' '), std::string::npos) << c.name << ": a rejection says why";
        }
    }
}

TEST_F(BridgeServerTest, ChunkedBodyOverTheLimitIsRefused) {
    // Four chunks of 256 KiB make exactly 1 MiB, and the fifth goes past it. A chunked request has
    // no Content-Length, so the server can find the excess only while it reads.
    std::string chunk(256 * 1024, ' ');
    std::string body;
    for (int i = 0; i < 5; ++i) {
        char size[16];
        // Chunk sizes are written in hexadecimal: 262144 becomes 40000.
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        body += size + chunk + "\r\n";
    }
    // A chunk of size zero and an empty line end the body.
    body += "0\r\n\r\n";
    std::string raw = "POST /v1/control/press_key HTTP/1.1\r\nHost: x\r\n" + authorized() +
                      "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + body;
    EXPECT_EQ(send(raw).status, 413);
}

TEST_F(BridgeServerTest, UnauthorisedRequestIsRefusedForItsTokenNotItsSize) {
    // The head announces 2 MiB; the answer comes without the body being read.
    const std::string raw = "POST /v1/control/press_key HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                            "Content-Length: 2097152\r\n\r\n" + std::string(1000, ' ');
    // 2 MiB is also over the size limit, so getting 401 and not 413 shows that the token is judged
    // first. Only 1000 bytes of the body are sent, so a server that waited for the rest would not
    // get to answer.
    EXPECT_EQ(send(raw).status, 401);
}

TEST_F(BridgeServerTest, KeepAliveConnectionCarriesSeveralRequests) {
    // Two requests on one connection: the second answer proves the first
    // body was consumed and the connection stayed usable.
    std::string first = "POST /v1/control/press_key HTTP/1.1\r\nHost: x\r\n" + authorized() +
                        "Content-Type: application/json\r\nContent-Length: 3\r\n\r\n{x}";
    // The first body, {x}, is exactly the 3 bytes announced but broken JSON, so the connection has
    // to outlive a refused request as well.
    std::string second = request_text("GET", "/health");
    namespace asio = boost::asio;
    namespace http = boost::beast::http;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), port_});
    // Both requests leave in one write. Any byte of the first body left unread would be taken for
    // the start of the second request.
    asio::write(socket, asio::buffer(first + second));
    // Shared by both reads: the first may already pull in bytes of the second answer, and a fresh
    // buffer would lose them.
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> one, two;
    http::read(socket, buffer, one);
    http::read(socket, buffer, two);
    EXPECT_EQ(one.result_int(), 400u);
    EXPECT_EQ(two.result_int(), 200u);
    EXPECT_EQ(two.body(), R"({"ok":true,"service":"quenro-control"})");
}

TEST_F(BridgeServerTest, ClientThatWaitsForContinueGetsItBeforeSendingTheBody) {
    namespace asio = boost::asio;
    namespace http = boost::beast::http;
    const std::string body = R"({"app":"Finder","text":"hi"})";
    std::string head = "POST /v1/control/type_text HTTP/1.1\r\nHost: x\r\n" + authorized() +
                       "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), port_});
    // Only the head goes out for now. A server that waited for the body before sending its 100
    // would leave both sides waiting for each other.
    asio::write(socket, asio::buffer(head));
    boost::beast::flat_buffer buffer;
    // An interim answer is a head without a body. The same buffer is used again for the final
    // answer, in case this read takes in more than it needs.
    http::response<http::empty_body> interim;
    http::read(socket, buffer, interim);
    EXPECT_EQ(interim.result_int(), 100u);
    asio::write(socket, asio::buffer(body));
    http::response<http::string_body> final_answer;
    http::read(socket, buffer, final_answer);
    // The operation's own text shows that the body sent after the 100 arrived whole and was
    // accepted as a record.
    EXPECT_EQ(final_answer.result_int(), 400u);
    EXPECT_EQ(final_answer.body(), "control: type_text not implemented on this platform");
}

}  // namespace
}  // namespace quenro
