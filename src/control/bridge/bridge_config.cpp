/*
 * Gathers the bridge's settings from the environment, with a fallback for each: a port text that
 * does not parse leaves the default port in place, and an absent token variable leads to a newly
 * generated token. The caller is told of neither case.
 */
#include "control/bridge/bridge_config.hpp"

#include <array>

#include "platform/secure_random.hpp"
#include "platform/this_process.hpp"

namespace quenro {

std::optional<std::uint16_t> parse_control_port(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, not at the end: value is at most 65535 before the next step,
        // so it can reach 655359 at most and never wraps, however long the text.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::string make_control_token() {
    std::array<unsigned char, 32> bytes{};
    if (!platform::secure_random_bytes(bytes)) {
        // Never a guessable token: a control character can never be presented
        // (such header values count as missing), so the API stays closed.
        return std::string("\x01", 1);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // High half first, so the byte 0xA7 becomes "a7".
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 0x0f]);
    }
    return token;
}

BridgeConfig bridge_config_from_env(std::optional<std::filesystem::path> connection_file) {
    BridgeConfig config;
    config.connection_file = std::move(connection_file);
    if (auto port = platform::unicode_env_var("QUENRO_CONTROL_PORT")) {
        if (auto parsed = parse_control_port(*port)) config.port = *parsed;
    }
    if (auto token = platform::unicode_env_var("QUENRO_CONTROL_TOKEN"))
        config.token = std::move(*token);
    else
        config.token = make_control_token();
    return config;
}

}  // namespace quenro
