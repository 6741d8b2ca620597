/*
 * Keeps the channel configuration in one file of the app data folder, which both commands find the
 * same way: one reads it back as a status, the other stores new values and starts a channel.
 */
#include "control/bridge/control_commands.hpp"

#include "control/channel/channel.hpp"

namespace quenro {

namespace {
constexpr const char* channel_file_name = "control.channel.json";
}

ControlStatus control_status(const shell::AppHandle& app) {
    auto dir = app.app_data_dir();
    if (!dir) return ControlStatus{};
    auto loaded = load_channel_config(*dir / channel_file_name);
    // Two cases end here: the load failed, or it succeeded but found no configuration.
    if (!loaded || !*loaded) return ControlStatus{};
    return ControlStatus{true, (*loaded)->server_url, (*loaded)->target_asset_id};
}

Result<void> control_connect(const shell::AppHandle& app, std::string server_url, std::string user_token,
                             std::string target_asset_id, std::optional<nlohmann::json> heartbeat_fields) {
    auto dir = app.app_data_dir();
    if (!dir) return std::move(dir).take_error();
    // A JSON null arrives as a filled optional, so it is emptied to leave one form of absence.
    if (heartbeat_fields && heartbeat_fields->is_null()) heartbeat_fields.reset();
    ChannelConfig config{std::move(server_url), std::move(user_token), std::move(target_asset_id),
                         std::move(heartbeat_fields)};
    return save_channel_config_and_start(*dir / channel_file_name, config);
}

}  // namespace quenro
