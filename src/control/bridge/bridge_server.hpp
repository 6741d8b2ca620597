#pragma once
// The control bridge: a small HTTP/1.1 server on the loopback interface
// through which local programs reach the desktop-control operations. Every
// path but "/health" needs the bearer token.

#include <chrono>
#include <cstddef>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/fields.hpp>

#include "control/bridge/bridge_config.hpp"

namespace quenro {

// What keeps one peer from holding the bridge: every read and write has a
// deadline, and at most `max_connections` are served at once. When all are
// taken, a new connection takes the place of the one that has waited longest
// for a request head; when none waits, it waits for a free place.
struct BridgeLimits {
    std::chrono::milliseconds header_deadline{30'000};  // the whole head, idle time included
    std::chrono::milliseconds body_deadline{30'000};
    std::chrono::milliseconds write_deadline{30'000};
    std::size_t max_connections = 128;
    std::chrono::milliseconds accept_pause{100};  // after an accept failure such as "Too many open files"
};

// The bridge task: binds, writes the connection file, then serves until the
// process ends. Returns only after a fatal error, which it has printed; a
// failed accept is printed once and serving goes on.
boost::asio::awaitable<void> run_bridge(BridgeConfig config, BridgeLimits limits = {});

// True when the request may go on to the router: the path is exactly
// "/health", or the first "authorization" header equals
// `expected_authorization` ("Bearer " and the token). The comparison takes
// the same time for every presented value of the right length.
bool require_bearer_token(std::string_view path, const boost::beast::http::fields& headers,
                          std::string_view expected_authorization);

}  // namespace quenro
