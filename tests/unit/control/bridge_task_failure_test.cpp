// An operation's task on the blocking pool that fails (its work throws)
// answers 500 with the runtime's text; the operation's own error stays 400.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "control/bridge/blocking_task.hpp"
#include "control/bridge/bridge_routes.hpp"
#include "control/bridge/records_json.hpp"

namespace quenro {
namespace {

namespace http = boost::beast::http;

using AppsWork = std::function<Result<std::vector<AppInfo>>()>;

// Blocks the calling test thread while the coroutine runs on the shared runtime's io context. A
// future carries the coroutine's answer back, so the test body can stay plain synchronous code.
BridgeResponse answer_for(AppsWork work) {
    auto task = [work = std::move(work)]() -> boost::asio::awaitable<BridgeResponse> {
        // An exception thrown by the work is expected to arrive here as a failed outcome, which
        // operation_response then turns into a status and a text.
        auto outcome = co_await run_on_blocking_pool(work);
        co_return operation_response(std::move(outcome), app_list_to_json);
    };
    auto answered = boost::asio::co_spawn(shell::AsyncRuntime::instance().io(), task(), boost::asio::use_future);
    // The wait is bounded, so an answer that never comes fails the test instead of hanging it.
    if (answered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the operation's task never answered";
        return {};
    }
    // get() rethrows whatever escaped the coroutine, so an exception that was not turned into an
    // answer also fails the test.
    return answered.get();
}

// Both throwing cases expect 500, but only a standard exception has a text to append: "out of
// handles" follows the colon, while the thrown 7 leaves the body without a colon or detail.
TEST(BridgeOperationTaskTest, AWorkThatThrowsAnswers500AndTheOperationsErrorStays400) {
    const struct {
        const char* name;
        AppsWork work;
        http::status status;
        const char* body;
    } cases[] = {
        {"standard exception", []() -> Result<std::vector<AppInfo>> { throw std::runtime_error("out of handles"); },
         http::status::internal_server_error, "the blocking task failed: out of handles"},
        {"other throw", []() -> Result<std::vector<AppInfo>> { throw 7; }, http::status::internal_server_error,
         "the blocking task failed"},
        {"operation error", []() -> Result<std::vector<AppInfo>> { return fail("control: list_apps refused"); },
         http::status::bad_request, "control: list_apps refused"},
        {"result", []() -> Result<std::vector<AppInfo>> { return std::vector<AppInfo>{}; }, http::status::ok, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BridgeResponse response = answer_for(c.work);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        // Of the four cases only the 200 one carries JSON; each error is expected as plain text.
        EXPECT_EQ(response.content_type,
                  c.status == http::status::ok ? "application/json" : "text/plain; charset=utf-8");
    }
}

}  // namespace
}  // namespace quenro
