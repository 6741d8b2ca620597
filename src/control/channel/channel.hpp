#pragma once
// The control channel: a task that reports this machine to the service with
// a heartbeat at once and then after every interval, until the process ends.
// Every event is one "[control channel] " line on standard error; none holds
// the user's token.

#include <filesystem>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "control/channel/channel_config.hpp"
#include "control/channel/heartbeat.hpp"
#include "platform/http_client.hpp"

namespace quenro {

// Writes the configuration file (folders created, owner-only), then starts
// `run_channel_with_config` with a copy on the shell's runtime without
// waiting for it. After a failure nothing starts.
Result<void> save_channel_config_and_start(const std::filesystem::path& path, const ChannelConfig& config);

// The start-up task: reads the file once; no usable configuration ends it
// after one line.
boost::asio::awaitable<void> run_channel_from_file(std::filesystem::path path, HeartbeatSettings settings = {});

// The task `control_connect` starts with the configuration it wrote.
boost::asio::awaitable<void> run_channel_with_config(ChannelConfig config, HeartbeatSettings settings = {});

// Answers only when the channel cannot start or its loop dies.
boost::asio::awaitable<Result<void>> run_channel(ChannelConfig config, HeartbeatSettings settings);

// Sends heartbeats for ever; answers only when its task dies.
boost::asio::awaitable<Result<void>> heartbeat_loop(std::string server_base, std::string target_asset_id,
                                                    std::optional<nlohmann::json> heartbeat_fields,
                                                    std::unique_ptr<platform::HttpClient> client,
                                                    std::string authorization, HeartbeatSettings settings);

}  // namespace quenro
