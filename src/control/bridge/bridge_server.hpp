#pragma once
// The control bridge: a small HTTP/1.1 server on the loopback interface
// through which local programs reach the desktop-control operations. Every
// path but "/health" needs the bearer token.

#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/fields.hpp>

#include "control/bridge/bridge_config.hpp"

namespace quenro {

// The bridge task: binds, writes the connection file, then serves until the
// process ends. Returns only after a fatal error, which it has printed.
boost::asio::awaitable<void> run_bridge(BridgeConfig config);

// True when the request may go on to the router: the path is exactly
// "/health", or the first "authorization" header equals
// `expected_authorization` ("Bearer " and the token). The comparison takes
// the same time for every presented value of the right length.
bool require_bearer_token(std::string_view path, const boost::beast::http::fields& headers,
                          std::string_view expected_authorization);

}  // namespace quenro
