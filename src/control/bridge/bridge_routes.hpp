#pragma once
// The control API's route table: what each path answers once the request has
// passed the token check and, for routes with a body, the content-type and
// size checks.

#include <span>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>

namespace quenro {

struct BridgeResponse {
    boost::beast::http::status status = boost::beast::http::status::ok;
    std::string content_type;  // empty: no body and no content type
    std::string body;
};

struct BridgeRoute {
    boost::beast::http::verb method;
    std::string_view path;
    bool reads_body;  // the body is read as the route's request record
    boost::asio::awaitable<BridgeResponse> (*handle)(std::string body);
};

// The seven routes in registration order.
std::span<const BridgeRoute> bridge_routes();

BridgeResponse json_response(std::string body);
BridgeResponse text_response(boost::beast::http::status status, std::string text);

}  // namespace quenro
