#pragma once
// control.connection.json: how a local client finds the control API and the
// token it must present. It holds the token in clear, so it is owner-only.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace quenro {

struct ConnectionInfo {
    std::string url;
    std::string token;
    std::uint32_t pid = 0;
    std::string bound_addr;
};

// Two-space indented JSON in the order url, token, pid, bound_addr, with no
// line break after the closing brace.
std::string connection_file_text(const ConnectionInfo& info);

// Creates missing folders, then writes the file owner-only; the system's text on failure.
Result<void> write_connection_file(const std::filesystem::path& path, const ConnectionInfo& info);

}  // namespace quenro
