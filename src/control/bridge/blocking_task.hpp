#pragma once
// Awaiting work on the runtime's blocking pool from a coroutine on the async
// workers: the worker is free while the work runs, and the coroutine resumes
// on its own executor afterwards.

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "common/result.hpp"
#include "shell/async_runtime.hpp"

namespace quenro {

// Answers the work's value, or the failure of the task itself (the work
// ended by an exception) as its description; no exception leaves the pool.
template <class Work, class Value = std::invoke_result_t<Work&>>
boost::asio::awaitable<Result<Value>> run_on_blocking_pool(Work work) {
    auto initiate = [work = std::move(work)](auto handler) mutable {
        auto& pool = shell::AsyncRuntime::instance().blocking_pool();
        boost::asio::post(pool, [work = std::move(work), handler = std::move(handler)]() mutable {
            std::optional<Result<Value>> outcome;
            try {
                outcome.emplace(work());
            } catch (const std::exception& error) {
                outcome.emplace(fail(std::string("the blocking task failed: ") + error.what()));
            } catch (...) {
                outcome.emplace(fail("the blocking task failed"));
            }
            auto executor = boost::asio::get_associated_executor(handler);
            boost::asio::dispatch(executor, [handler = std::move(handler), outcome = std::move(*outcome)]() mutable {
                std::move(handler)(std::move(outcome));
            });
        });
    };
    co_return co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(Result<Value>)>(
        std::move(initiate), boost::asio::use_awaitable);
}

}  // namespace quenro
