/*
 * Binds each path and method to a handler that turns a request body into a response. Handlers with
 * a body share one template, which parses the body before any operation is started, runs the
 * operation on the blocking pool and converts its outcome. The app list also goes through the pool
 * but takes no input, while the health answer is built on the spot.
 */
#include "control/bridge/bridge_routes.hpp"

#include <array>

#include "common/json_writer.hpp"
#include "control/bridge/blocking_task.hpp"
#include "control/bridge/operations.hpp"
#include "control/bridge/records_json.hpp"

namespace quenro {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;

// A body route: the body read as the record (400 when it is not JSON, 422
// when it is not the record, and the operation never runs), then the
// operation on the blocking pool.
template <class Read, class Operation, class ToJson>
asio::awaitable<BridgeResponse> run_record_route(std::string body, Read read, Operation operation, ToJson to_json) {
    // Read only when parsing fails. It starts as syntax, so a failure that leaves it untouched is
    // answered with 400.
    JsonTextFault fault = JsonTextFault::syntax;
    auto record = read(body, &fault);
    if (!record) {
        if (fault == JsonTextFault::syntax)
            co_return text_response(http::status::bad_request,
                                    "Failed to parse the request body as JSON: " + record.error());
        co_return text_response(http::status::unprocessable_entity,
                                "Failed to deserialize the JSON body into the target type: " + record.error());
    }
    // Named, not a temporary inside the co_await: see the note in bridge_server.cpp.
    auto run = [operation, input = std::move(*record)]() mutable { return operation(std::move(input)); };
    // The outcome has two layers: the outer one fails when the operation threw (500), the inner
    // one when the operation itself reported an error (400).
    auto outcome = co_await run_on_blocking_pool(std::move(run));
    co_return operation_response(std::move(outcome), to_json);
}

// The unnamed body is there to fit the handle pointer in the route table.
asio::awaitable<BridgeResponse> handle_health(std::string) {
    JsonWriter health;
    health.begin_object().key("ok").boolean(true).key("service").string("quenro-control").end_object();
    co_return json_response(std::move(health).text());
}

asio::awaitable<BridgeResponse> handle_list_apps(std::string) {
    auto outcome = co_await run_on_blocking_pool([] { return list_apps(); });
    co_return operation_response(std::move(outcome), app_list_to_json);
}

// Not a coroutine itself: it passes on the awaitable of run_record_route, whose own frame holds
// the moved body, so nothing here has to outlive the call. The handlers below work the same way.
asio::awaitable<BridgeResponse> handle_get_app_state(std::string body) {
    return run_record_route(std::move(body), get_app_state_input_from_json, get_app_state,
                            app_state_observation_to_json);
}

asio::awaitable<BridgeResponse> handle_perform_action(std::string body) {
    return run_record_route(std::move(body), perform_action_input_from_json, perform_action, action_result_to_json);
}

asio::awaitable<BridgeResponse> handle_set_value(std::string body) {
    return run_record_route(std::move(body), set_value_input_from_json, set_value, action_result_to_json);
}

asio::awaitable<BridgeResponse> handle_type_text(std::string body) {
    return run_record_route(std::move(body), type_text_input_from_json, type_text, action_result_to_json);
}

asio::awaitable<BridgeResponse> handle_press_key(std::string body) {
    return run_record_route(std::move(body), press_key_input_from_json, press_key, action_result_to_json);
}

// The third field decides what the server does with the body: when true it demands a JSON content
// type and passes the body on, when false it drops the body and passes an empty string. A GET
// entry also serves HEAD. The array size must match the entries, since a missing one would be
// filled with a null handler.
const std::array<BridgeRoute, 7> routes = {{
    {http::verb::get, "/health", false, handle_health},
    {http::verb::post, "/v1/control/list_apps", false, handle_list_apps},
    {http::verb::post, "/v1/control/get_app_state", true, handle_get_app_state},
    {http::verb::post, "/v1/control/perform_action", true, handle_perform_action},
    {http::verb::post, "/v1/control/set_value", true, handle_set_value},
    {http::verb::post, "/v1/control/type_text", true, handle_type_text},
    {http::verb::post, "/v1/control/press_key", true, handle_press_key},
}};

}  // namespace

std::span<const BridgeRoute> bridge_routes() { return routes; }

BridgeResponse json_response(std::string body) {
    return BridgeResponse{http::status::ok, "application/json", std::move(body)};
}

BridgeResponse text_response(http::status status, std::string text) {
    return BridgeResponse{status, "text/plain; charset=utf-8", std::move(text)};
}

}  // namespace quenro
