/*
 * Replaces or reads back a whole file through a descriptor held by UniqueFd, so every early return
 * closes it. Error text is built from errno before that closing happens.
 */
#include "platform/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/os_error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace quenro::platform {

Result<void> write_private_file(const std::filesystem::path& path, std::string_view content) {
    // A bare file name such as "token" has no parent, and there is then no folder to create.
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(os_error_text(ec.value()));
    }
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600));
    if (file.get() < 0) return fail(last_os_error_text());
    // A file that already existed keeps its old mode through open(); tighten
    // it before any new content is written.
    if (::fchmod(file.get(), 0600) != 0) return fail(last_os_error_text());
    // A write may take fewer bytes than offered: if 4 of 10 go out, the view shrinks to the
    // remaining 6 and the loop goes on. Empty content skips the loop and leaves an empty file.
    while (!content.empty()) {
        ssize_t written = ::write(file.get(), content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    // Closing reports late write errors (for example on network file systems).
    if (::close(file.release()) != 0) return fail(last_os_error_text());
    return {};
}

Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        // Absence is a success holding no string, so callers can tell it from an empty file, which
        // gives an empty string.
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(last_os_error_text());
    }
    std::string content;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t read = ::read(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        // Zero bytes marks the end of the file; a short read does not, so the loop goes on until
        // it sees zero.
        if (read == 0) break;
        content.append(buffer, static_cast<std::size_t>(read));
    }
    return std::optional<std::string>(std::move(content));
}

}  // namespace quenro::platform
