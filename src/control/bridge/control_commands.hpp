#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "control/bridge/records.hpp"
#include "shell/app_handle.hpp"

namespace quenro {

ControlStatus control_status(const shell::AppHandle& app);

Result<void> control_connect(const shell::AppHandle& app, std::string server_url, std::string user_token,
                             std::string target_asset_id, std::optional<nlohmann::json> heartbeat_fields);

}  // namespace quenro
