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

#include "common/result.hpp"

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

// Turns an operation's outcome on the blocking pool into the answer: the
// result as JSON (the same text as the command's answer), the operation's
// error as text (400), or the failure of its task (500).
template <class Value, class ToJson>
BridgeResponse operation_response(Result<Result<Value>> outcome, ToJson to_json) {
    if (!outcome) return text_response(boost::beast::http::status::internal_server_error, outcome.error());
    if (!*outcome) return text_response(boost::beast::http::status::bad_request, outcome->error());
    return json_response(to_json(outcome->value()));
}

}  // namespace quenro
