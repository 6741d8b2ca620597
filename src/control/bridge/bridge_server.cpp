#include "control/bridge/bridge_server.hpp"

#include <array>
#include <cctype>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "common/display_path.hpp"
#include "common/os_error.hpp"
#include "control/bridge/bridge_routes.hpp"
#include "control/bridge/connection_file.hpp"
#include "control/stderr_line.hpp"
#include "platform/this_process.hpp"

namespace quenro {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// Far above any control record; bounds what one request may make us hold.
constexpr std::uint64_t body_limit = 1024 * 1024;

std::string network_error_text(const boost::system::error_code& ec) {
    if (ec.category() == boost::system::system_category() || ec.category() == boost::system::generic_category())
        return os_error_text(ec.value());
    return ec.message();
}

std::string endpoint_text(const tcp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

bool is_json_content_type(std::string_view value) {
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    constexpr std::string_view type = "application/";
    if (!lower.starts_with(type)) return false;
    std::string_view subtype = std::string_view(lower).substr(type.size());
    return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

struct BridgeState {
    std::string expected_authorization;
    BridgeLimits limits;
};

// What a request came to, before it is written: the response and whether
// the connection can carry another request afterwards.
struct Outcome {
    BridgeResponse response;
    std::string allow;  // for 405
    bool close = false;
    bool unread_body = false;  // refused before its body was read
};

BridgeResponse empty_response(http::status status) { return BridgeResponse{status, {}, {}}; }

class Connection;

// The connections being served: how many there are, and those waiting for a
// request head, longest waiting first, which are the ones to give way when
// all places are taken. Each connection runs on its own strand, so these are
// shared between threads under the lock; `freed` belongs to the accept loop's
// strand and is only touched there.
struct ConnectionSlots {
    explicit ConnectionSlots(asio::any_io_executor accept_executor) : freed(std::move(accept_executor)) {}
    std::mutex mutex;
    std::size_t active = 0;
    std::size_t max_connections = 0;
    std::list<Connection*> waiting;
    asio::steady_timer freed;  // cancelled whenever a place becomes free while all were taken
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<const BridgeState> state, std::shared_ptr<ConnectionSlots> slots)
        : stream_(std::move(socket)), state_(std::move(state)), slots_(std::move(slots)), waiting_(slots_->waiting.end()) {
        std::lock_guard lock(slots_->mutex);
        ++slots_->active;
    }
    ~Connection() {
        bool was_full = false;
        {
            std::lock_guard lock(slots_->mutex);
            stop_waiting_locked();
            was_full = slots_->active-- >= slots_->max_connections;
        }
        if (was_full) asio::post(slots_->freed.get_executor(), [slots = slots_] { slots->freed.cancel(); });
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Ends the connection that has waited longest for a request head, to
    // make room. Its socket is closed on its own strand; a connection already
    // on its way out is left to finish.
    static void evict_longest_waiting(ConnectionSlots& slots) {
        std::shared_ptr<Connection> evicted;
        {
            std::lock_guard lock(slots.mutex);
            if (slots.waiting.empty()) return;
            Connection* longest = slots.waiting.front();
            longest->stop_waiting_locked();
            evicted = longest->weak_from_this().lock();
        }
        if (!evicted) return;
        auto executor = evicted->stream_.get_executor();
        asio::post(executor, [evicted = std::move(evicted)] {
            boost::system::error_code ignored;
            evicted->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
            evicted->stream_.socket().close(ignored);
        });
    }

    asio::awaitable<void> serve() {
        const BridgeLimits& limits = state_->limits;
        for (;;) {
            http::request_parser<http::string_body> parser;
            // The size limit is judged per route once the head is known, so
            // an unauthorised request is refused for its token, not its size.
            parser.body_limit(boost::none);
            // One deadline for the whole head: a peer that sends nothing, or
            // a byte at a time, is cut off all the same.
            stream_.expires_after(limits.header_deadline);
            start_waiting();
            auto [ec, read] = co_await http::async_read_header(stream_, buffer_, parser, use_tuple);
            stop_waiting();
            if (ec) co_return;
            std::optional<Outcome> outcome = co_await answer(parser);
            if (!outcome) co_return;
            if (!co_await write(parser.get(), *outcome)) co_return;
            if (outcome->close || !parser.get().keep_alive()) {
                // A request refused for its token gets no read of its body:
                // only what is already in flight is dropped, so the peer sees
                // the answer rather than a reset.
                if (outcome->unread_body)
                    co_await close_gracefully(64 * 1024, std::chrono::milliseconds(500));
                else
                    co_await close_gracefully(8 * body_limit, std::chrono::seconds(2));
                co_return;
            }
        }
    }

private:
    void start_waiting() {
        std::lock_guard lock(slots_->mutex);
        waiting_ = slots_->waiting.insert(slots_->waiting.end(), this);
    }
    void stop_waiting() {
        std::lock_guard lock(slots_->mutex);
        stop_waiting_locked();
    }
    void stop_waiting_locked() {
        if (waiting_ == slots_->waiting.end()) return;
        slots_->waiting.erase(std::exchange(waiting_, slots_->waiting.end()));
    }

    // None when the connection broke while the body was being read.
    // (Temporaries are kept out of co_await expressions on purpose: the
    // compiler we build with mishandles their lifetimes.)
    asio::awaitable<std::optional<Outcome>> answer(http::request_parser<http::string_body>& parser) {
        Outcome outcome;
        const BridgeRoute* route = route_for(parser.get(), outcome);
        if (outcome.response.status == http::status::unauthorized) {
            outcome.close = true;
            outcome.unread_body = !parser.is_done();
            co_return outcome;
        }
        if (route == nullptr || !route->reads_body) {
            bool intact = co_await drop_body(parser, outcome);
            if (!intact) co_return std::nullopt;
            if (route != nullptr) {
                std::string no_body;
                outcome.response = co_await route->handle(std::move(no_body));
            }
            co_return outcome;
        }
        if (auto length = parser.content_length(); length && *length > body_limit) {
            outcome.response = too_large();
            outcome.close = true;
            co_return outcome;
        }
        bool continued = co_await continue_if_expected(parser.get());
        if (!continued) co_return std::nullopt;
        parser.body_limit(body_limit);
        stream_.expires_after(state_->limits.body_deadline);
        auto [ec, read] = co_await http::async_read(stream_, buffer_, parser, use_tuple);
        if (ec == http::error::body_limit) {
            outcome.response = too_large();
            outcome.close = true;
            co_return outcome;
        }
        if (ec) co_return std::nullopt;
        std::string body = std::move(parser.get().body());
        outcome.response = co_await route->handle(std::move(body));
        co_return outcome;
    }

    static BridgeResponse too_large() {
        return text_response(http::status::payload_too_large, "Failed to buffer the request body: length limit exceeded");
    }

    // The token check, then the route. Answers the route that is to read the
    // request, or none with the refusal already in `outcome`.
    const BridgeRoute* route_for(const http::request<http::string_body>& request, Outcome& outcome) const {
        std::string_view path = path_of(request.target());
        if (!require_bearer_token(path, request, state_->expected_authorization)) {
            outcome.response = empty_response(http::status::unauthorized);
            return nullptr;
        }
        const BridgeRoute* route = nullptr;
        std::string allow;
        for (const auto& candidate : bridge_routes()) {
            if (candidate.path != path) continue;
            if (!allow.empty()) allow += ", ";
            allow += http::to_string(candidate.method);
            if (candidate.method == http::verb::get) allow += ", HEAD";
            if (candidate.method == request.method() ||
                (candidate.method == http::verb::get && request.method() == http::verb::head))
                route = &candidate;
        }
        if (route == nullptr) {
            outcome.response = empty_response(allow.empty() ? http::status::not_found : http::status::method_not_allowed);
            outcome.allow = std::move(allow);
            return nullptr;
        }
        if (route->reads_body && !is_json_content_type(request[http::field::content_type])) {
            outcome.response = text_response(http::status::unsupported_media_type,
                                             "Expected request with `Content-Type: application/json`");
            return nullptr;
        }
        return route;
    }

    // Reads and drops what is left of the request, up to the size limit, so
    // the client sees the answer instead of a reset connection; a larger
    // body ends the connection after the answer. False when the connection broke.
    asio::awaitable<bool> drop_body(http::request_parser<http::string_body>& parser, Outcome& outcome) {
        if (parser.is_done()) co_return true;
        if (auto length = parser.content_length(); length && *length > body_limit) {
            outcome.close = true;
            co_return true;
        }
        parser.body_limit(body_limit);
        stream_.expires_after(state_->limits.body_deadline);
        auto [ec, read] = co_await http::async_read(stream_, buffer_, parser, use_tuple);
        if (ec == http::error::body_limit) {
            outcome.close = true;
            co_return true;
        }
        if (ec) co_return false;
        parser.get().body().clear();
        co_return true;
    }

    // Closing with unread request bytes makes the system reset the
    // connection, and the client may lose the answer; so stop sending, then
    // read and drop what still arrives, up to `budget` bytes for `linger`.
    asio::awaitable<void> close_gracefully(std::size_t budget, std::chrono::milliseconds linger) {
        boost::system::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(linger);
        std::array<char, 16 * 1024> scratch;
        for (std::size_t drained = 0; drained < budget;) {
            auto [ec, read] = co_await stream_.async_read_some(asio::buffer(scratch), use_tuple);
            if (ec) break;
            drained += read;
        }
    }

    asio::awaitable<bool> continue_if_expected(const http::request<http::string_body>& request) {
        auto expect = request[http::field::expect];
        if (!beast::iequals(expect, "100-continue")) co_return true;
        http::response<http::empty_body> interim{http::status::continue_, request.version()};
        stream_.expires_after(state_->limits.write_deadline);
        auto [ec, written] = co_await http::async_write(stream_, interim, use_tuple);
        co_return !ec;
    }

    asio::awaitable<bool> write(const http::request<http::string_body>& request, Outcome& outcome) {
        auto& source = outcome.response;
        http::response<http::string_body> response{source.status, request.version()};
        if (!source.content_type.empty()) response.set(http::field::content_type, source.content_type);
        if (!outcome.allow.empty()) response.set(http::field::allow, outcome.allow);
        response.keep_alive(request.keep_alive() && !outcome.close);
        std::size_t length = source.body.size();
        if (request.method() != http::verb::head) response.body() = std::move(source.body);
        response.content_length(length);
        stream_.expires_after(state_->limits.write_deadline);
        auto [ec, written] = co_await http::async_write(stream_, response, use_tuple);
        co_return !ec;
    }

    beast::tcp_stream stream_;
    // Bounded, so a head cannot make it grow past the parser's own head limit.
    beast::flat_buffer buffer_{16 * 1024};
    std::shared_ptr<const BridgeState> state_;
    std::shared_ptr<ConnectionSlots> slots_;
    std::list<Connection*>::iterator waiting_;
};

asio::awaitable<void> serve_connection(std::shared_ptr<Connection> connection) {
    co_await connection->serve();
}

bool all_places_taken(ConnectionSlots& slots) {
    std::lock_guard lock(slots.mutex);
    return slots.active >= slots.max_connections;
}

// Waits until a place is free; while all are taken, the connection that has
// waited longest for a request head gives way.
asio::awaitable<void> make_room(ConnectionSlots& slots, const BridgeLimits& limits) {
    while (all_places_taken(slots)) {
        Connection::evict_longest_waiting(slots);
        slots.freed.expires_after(limits.accept_pause);
        co_await slots.freed.async_wait(use_tuple);
    }
}

Result<tcp::endpoint> open_listener(tcp::acceptor& acceptor, std::uint16_t port) {
    // Loopback only: the API acts on this desktop, so no other computer may
    // reach it; local clients find it under 127.0.0.1 in the connection file.
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    boost::system::error_code ec;
    if (acceptor.open(endpoint.protocol(), ec)) return fail(network_error_text(ec));
#ifndef _WIN32
    // On linux this only lets a restart bind past connections in TIME_WAIT;
    // on windows the same option would let a second bridge steal the port.
    if (acceptor.set_option(asio::socket_base::reuse_address(true), ec)) return fail(network_error_text(ec));
#endif
    if (acceptor.bind(endpoint, ec)) return fail(network_error_text(ec));
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec)) return fail(network_error_text(ec));
    auto local = acceptor.local_endpoint(ec);
    if (ec) return fail(network_error_text(ec));
    return local;
}

// Errors that concern one connection that went away before we took it, not
// the listener; serving goes on.
bool is_connection_error(const boost::system::error_code& ec) {
    return ec == asio::error::connection_aborted || ec == asio::error::connection_reset ||
           ec == asio::error::interrupted || ec == asio::error::try_again;
}

}  // namespace

bool require_bearer_token(std::string_view path, const http::fields& headers, std::string_view expected_authorization) {
    if (path == "/health") return true;
    std::string_view presented;
    if (auto found = headers.find(http::field::authorization); found != headers.end()) {
        presented = found->value();
        for (char c : presented) {
            auto byte = static_cast<unsigned char>(c);
            if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) {
                presented = {};
                break;
            }
        }
    }
    if (presented.size() != expected_authorization.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < presented.size(); ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ expected_authorization[i]);
    return difference == 0;
}

namespace {

asio::awaitable<void> serve_bridge(BridgeConfig config, BridgeLimits limits, asio::any_io_executor workers) {
    auto executor = co_await asio::this_coro::executor;
    auto state = std::make_shared<const BridgeState>(BridgeState{"Bearer " + config.token, limits});
    auto slots = std::make_shared<ConnectionSlots>(executor);
    slots->max_connections = limits.max_connections;
    // The token lives on only in the shared state and the connection file.
    std::string token = std::move(config.token);

    tcp::acceptor acceptor(executor);
    auto bound = open_listener(acceptor, config.port);
    if (!bound) {
        print_stderr_line("[control bridge] fatal: " + bound.error());
        co_return;
    }
    std::string local_address = endpoint_text(*bound);

    if (config.connection_file) {
        ConnectionInfo info{"http://127.0.0.1:" + std::to_string(bound->port()), std::move(token),
                            platform::this_process_id(), local_address};
        auto written = write_connection_file(*config.connection_file, info);
        if (written)
            print_stderr_line("[control bridge] wrote " + display_path(*config.connection_file));
        else
            print_stderr_line("[control bridge] could not write connection file: " + written.error());
    }
    print_stderr_line("[control bridge] listening on http://" + local_address);

    // No accept failure ends the bridge: "Too many open files" passes once
    // connections close. Each kind of failure is printed once per spell.
    std::string last_failure;
    asio::steady_timer pause(executor);
    for (;;) {
        // Each connection on a strand of its own: connections are served side
        // by side on every worker, each one's steps in order.
        auto connection_strand = asio::make_strand(workers);
        auto [ec, socket] = co_await acceptor.async_accept(connection_strand, use_tuple);
        if (ec) {
            if (is_connection_error(ec)) continue;
            std::string failure = network_error_text(ec);
            if (failure != last_failure)
                print_stderr_line("[control bridge] accept failed, retrying: " + failure);
            last_failure = std::move(failure);
            pause.expires_after(limits.accept_pause);
            co_await pause.async_wait(use_tuple);
            continue;
        }
        last_failure.clear();
        co_await make_room(*slots, limits);
        auto connection = std::make_shared<Connection>(std::move(socket), state, slots);
        asio::co_spawn(connection_strand, serve_connection(std::move(connection)), asio::detached);
    }
}

}  // namespace

asio::awaitable<void> run_bridge(BridgeConfig config, BridgeLimits limits) {
    // The accept loop runs on a strand of its own; each connection gets
    // another, and the operations themselves run on the blocking pool.
    auto workers = co_await asio::this_coro::executor;
    auto strand = asio::make_strand(workers);
    co_await asio::co_spawn(strand, serve_bridge(std::move(config), limits, workers), asio::use_awaitable);
}

}  // namespace quenro
