/*
 * Builds the whole text in memory before the platform call touches the disk, so the layout is
 * decided here and folders, permissions and write errors are handled there, its result passed back
 * unchanged.
 */
#include "control/bridge/connection_file.hpp"

#include "common/json_writer.hpp"
#include "platform/private_file.hpp"

namespace quenro {

std::string connection_file_text(const ConnectionInfo& info) {
    JsonWriter out(2);
    out.begin_object()
        .key("url").string(info.url)
        .key("token").string(info.token)
        .key("pid").integer(info.pid)
        .key("bound_addr").string(info.bound_addr)
        .end_object();
    return std::move(out).text();
}

Result<void> write_connection_file(const std::filesystem::path& path, const ConnectionInfo& info) {
    return platform::write_private_file(path, connection_file_text(info));
}

}  // namespace quenro
