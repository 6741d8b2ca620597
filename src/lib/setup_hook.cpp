#include "lib/setup_hook.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "control/bridge/bridge_server.hpp"
#include "control/channel/channel.hpp"
#include "shell/async_runtime.hpp"

namespace quenro {

void setup_control_services(const shell::AppHandle& app) {
    std::optional<std::filesystem::path> connection_file;
    std::optional<std::filesystem::path> channel_file;
    // An unresolved directory is not reported: the bridge serves without a
    // connection file and there is simply no channel.
    if (auto dir = app.app_data_dir()) {
        connection_file = *dir / "control.connection.json";
        channel_file = *dir / "control.channel.json";
    }
    // The token is fixed here, before the bridge task first runs.
    BridgeConfig config = bridge_config_from_env(std::move(connection_file));
    auto& io = shell::AsyncRuntime::instance().io();
    boost::asio::co_spawn(io, run_bridge(std::move(config)), boost::asio::detached);
    if (channel_file) boost::asio::co_spawn(io, run_channel_from_file(std::move(*channel_file)), boost::asio::detached);
}

}  // namespace quenro
