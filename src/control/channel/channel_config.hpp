#pragma once
// The control channel's configuration and its file control.channel.json.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace quenro {

struct ChannelConfig {
    std::string server_url;
    std::string user_token;
    std::string target_asset_id;
    // Merged into every heartbeat when it is an object; any other value is kept and ignored.
    std::optional<nlohmann::json> heartbeat_fields;
};

// Reads an object with the four keys (unknown keys ignored, a key given twice
// refused) or an array of three or four values in declaration order.
Result<ChannelConfig> channel_config_from_json(std::string_view text);

// None when no file exists at `path`; the system's or the JSON reader's text
// when the file cannot be read or holds no configuration.
Result<std::optional<ChannelConfig>> load_channel_config(const std::filesystem::path& path);

// The written form: keys sorted, two-space indent, no line break at the end,
// `heartbeat_fields` null when none.
std::string channel_config_text(const ChannelConfig& config);

}  // namespace quenro
