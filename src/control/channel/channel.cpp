/*
 * Keeps a background task posting heartbeats to the server. A configuration just saved, or one
 * read from the file at start-up, goes through run_channel_with_config and run_channel into
 * heartbeat_loop. A failure that ends the loop travels back up as a Result and is printed once by
 * run_channel_with_config, while a failed post is printed inside the loop, which carries on. File
 * reading, helper programs and requests run on the blocking pool, so the coroutines only wait.
 */
#include "control/channel/channel.hpp"

#include <exception>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "common/display_path.hpp"
#include "common/json_writer.hpp"
#include "control/bridge/blocking_task.hpp"
#include "control/stderr_line.hpp"
#include "platform/private_file.hpp"
#include "shell/async_runtime.hpp"

namespace quenro {
namespace {

namespace asio = boost::asio;

// Removes every slash at the end, so that "base//" becomes "base" and the path appended later does
// not start with a double slash. Text made only of slashes becomes empty.
std::string without_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// What one cycle produced, handed back from the blocking pool.
using SendOutcome = Result<unsigned>;

}  // namespace

Result<void> save_channel_config_and_start(const std::filesystem::path& path, const ChannelConfig& config) {
    if (auto written = platform::write_private_file(path, channel_config_text(config)); !written) return written;
    // The coroutine takes its configuration by value, so the caller's object may go away once this
    // returns. Success means the file is written and the task is queued, not that the server has
    // answered.
    asio::co_spawn(shell::AsyncRuntime::instance().io(), run_channel_with_config(config), asio::detached);
    return {};
}

asio::awaitable<void> run_channel_from_file(std::filesystem::path path, HeartbeatSettings settings) {
    // The lambda may refer to path because the coroutine's frame owns it and stays suspended here
    // until the reading is done.
    auto loaded = co_await run_on_blocking_pool([&path] { return load_channel_config(path); });
    // The outer result fails only when the reading task itself died.
    Result<std::optional<ChannelConfig>> config = std::optional<ChannelConfig>();
    if (loaded)
        config = std::move(*loaded);
    else
        config = std::move(loaded).take_error();
    // Covers both a reading task that died and a file that could not be read or parsed, since the
    // two were merged above.
    if (!config) {
        print_stderr_line("[control channel] invalid config at " + display_path(path) + ": " + config.error());
        co_return;
    }
    if (!*config) {
        print_stderr_line("[control channel] no config at " + display_path(path) +
                   " \xE2\x80\x94 skipping (drop a control.channel.json there to enable)");
        co_return;
    }
    // The first star opens the Result, the second the optional; both were checked above.
    co_await run_channel_with_config(std::move(**config), std::move(settings));
}

asio::awaitable<void> run_channel_with_config(ChannelConfig config, HeartbeatSettings settings) {
    auto outcome = co_await run_channel(std::move(config), std::move(settings));
    // A cancelled channel comes back as success, so a shutdown prints nothing here.
    if (!outcome) print_stderr_line("[control channel] fatal: " + outcome.error());
}

asio::awaitable<Result<void>> run_channel(ChannelConfig config, HeartbeatSettings settings) {
    auto client = platform::HttpClient::create(settings.request_timeout);
    if (!client) co_return std::move(client).take_error();
    std::string server_base = without_trailing_slashes(std::move(config.server_url));
    std::string authorization = "Bearer " + config.user_token;
    // Printed once the HTTP client exists but before the first request, so the line does not show
    // that the server was reached.
    print_stderr_line("[control channel] online \xE2\x80\x94 server=" + server_base + ", asset=" + config.target_asset_id);
    try {
        // The co_await must stay inside the try: exceptions from the loop surface only where it is
        // awaited, and the handlers below turn them into results.
        co_return co_await heartbeat_loop(std::move(server_base), std::move(config.target_asset_id),
                                          std::move(config.heartbeat_fields), std::move(*client),
                                          std::move(authorization), std::move(settings));
    } catch (const boost::system::system_error& error) {
        // A cancelled task is being shut down on purpose, not dying.
        if (error.code() == asio::error::operation_aborted) co_return Result<void>();
        co_return fail(error.what());
    } catch (const std::exception& error) {
        co_return fail(error.what());
    }
}

// The parameters are taken by value so that they live in the coroutine's frame across every
// suspension; the lambda below refers to them from a pool thread.
asio::awaitable<Result<void>> heartbeat_loop(std::string server_base, std::string target_asset_id,
                                             std::optional<nlohmann::json> heartbeat_fields,
                                             std::unique_ptr<platform::HttpClient> client, std::string authorization,
                                             HeartbeatSettings settings) {
    const std::string url = server_base + "/api/assets/" + target_asset_id + "/heartbeat";
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        // The helper programs and the request block, so the whole cycle runs
        // on the blocking pool; the worker is free meanwhile.
        auto cycle = co_await run_on_blocking_pool([&]() -> SendOutcome {
            // Built anew in each cycle, so the host name and uptime are current.
            const auto payload = heartbeat_payload(heartbeat_fields, settings);
            const std::string body = json_text([&payload](JsonWriter& out) { out.value(payload); });
            return client->post_json(url, authorization, body);
        });
        // Two levels of failure: an outer one means the task itself died and ends the loop, an
        // inner one means the request failed and the next cycle tries again.
        if (!cycle) co_return std::move(cycle).take_error();
        const SendOutcome& sent = *cycle;
        if (!sent)
            print_stderr_line("[control channel] heartbeat err: " + sent.error());
        else if (*sent < 200 || *sent > 299)
            print_stderr_line("[control channel] heartbeat -> " + status_line_text(*sent));

        // Set only after the cycle is over, so cycles never overlap: with an interval of 60 s and
        // a cycle of 2 s, heartbeats start 62 s apart.
        timer.expires_after(settings.interval);
        // as_tuple hands the error back as a value instead of throwing it, so cancelling the wait
        // ends the loop normally.
        auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted) co_return Result<void>();
    }
}

}  // namespace quenro
