#include "control/bridge/connection_file.hpp"

#include "platform/private_file.hpp"
#include "shell/responder.hpp"

namespace quenro {

std::string connection_file_text(const ConnectionInfo& info) {
    std::string text = "{\n";
    text += "  \"url\": " + shell::json_string(info.url) + ",\n";
    text += "  \"token\": " + shell::json_string(info.token) + ",\n";
    text += "  \"pid\": " + std::to_string(info.pid) + ",\n";
    text += "  \"bound_addr\": " + shell::json_string(info.bound_addr) + "\n";
    text += "}";
    return text;
}

Result<void> write_connection_file(const std::filesystem::path& path, const ConnectionInfo& info) {
    return platform::write_private_file(path, connection_file_text(info));
}

}  // namespace quenro
