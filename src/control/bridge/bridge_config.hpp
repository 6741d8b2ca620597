#pragma once
// What the control bridge needs to start: its bearer token, the port and
// where to announce itself. Fixed for the life of the process.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenro {

inline constexpr std::uint16_t default_control_port = 47821;

struct BridgeConfig {
    std::string token;
    std::optional<std::filesystem::path> connection_file;
    std::uint16_t port = default_control_port;
};

// An optional "+" then one or more decimal digits with a value up to 65535
// (leading zeros allowed); anything else is none.
std::optional<std::uint16_t> parse_control_port(std::string_view text);

// 32 bytes from the secure generator as 64 lower-case hexadecimal digits.
std::string make_control_token();

// Port from QUENRO_CONTROL_PORT (else 47821), token from QUENRO_CONTROL_TOKEN
// (else a new random one). Never fails and prints nothing.
BridgeConfig bridge_config_from_env(std::optional<std::filesystem::path> connection_file);

}  // namespace quenro
