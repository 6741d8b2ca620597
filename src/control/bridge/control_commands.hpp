#pragma once
// The two commands that manage the control channel from the front end.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "control/bridge/records.hpp"
#include "shell/app_handle.hpp"

namespace quenro {

// Whether control.channel.json holds a usable configuration, with its server
// and asset; every failure reads as not configured. Never the token.
ControlStatus control_status(const shell::AppHandle& app);

// Writes the configuration (values unchanged; a null `heartbeat_fields` is
// none) and starts one more channel task with it.
Result<void> control_connect(const shell::AppHandle& app, std::string server_url, std::string user_token,
                             std::string target_asset_id, std::optional<nlohmann::json> heartbeat_fields);

}  // namespace quenro
