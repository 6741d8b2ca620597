#include "platform/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/os_error.hpp"

namespace quenro::platform {

namespace {

bool is_folder_following_links(const std::filesystem::path& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Owns one file descriptor.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool is_regular(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Result<FileStatus> file_status(const std::filesystem::path& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return fail(last_os_error_text());
    return FileStatus{S_ISDIR(info.st_mode), S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

struct ReadOnlyFile::State {
    Descriptor file;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

Result<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
    auto state = std::make_unique<State>();
    // Non-blocking, so a FIFO swapped in after the caller looked cannot hold
    // the open; for a regular file the flag changes nothing.
    state->file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (state->file.fd < 0) return fail(last_os_error_text());
    if (!is_regular(state->file.fd)) return fail(std::string(kNotARegularFile));
    return ReadOnlyFile(std::move(state));
}

Result<void> ReadOnlyFile::seek(std::uint64_t offset) {
    // An offset past the signed range is refused by the system as invalid.
    if (::lseek(state_->file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return fail(last_os_error_text());
    return {};
}

Result<std::size_t> ReadOnlyFile::read_fully(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(state_->file.fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<void> create_directories(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    if (::mkdir(folder.c_str(), 0777) == 0) return {};
    int code = errno;
    if (code != ENOENT) {
        if (is_folder_following_links(folder)) return {};
        return fail(os_error_text(code));
    }
    const std::filesystem::path parent = folder.parent_path();
    if (parent == folder || parent.empty()) return fail(os_error_text(code));
    if (auto made = platform::create_directories(parent); !made) return made;
    if (::mkdir(folder.c_str(), 0777) == 0) return {};
    code = errno;
    if (is_folder_following_links(folder)) return {};
    return fail(os_error_text(code));
}

Result<void> write_file_no_follow(const std::filesystem::path& path, std::string_view bytes) {
    // A FIFO or socket already there is refused before any open; the open
    // itself does not block and does not truncate, so one swapped in meanwhile
    // fails it (no reader: ENXIO) or the check after it.
    struct stat before;
    if (::lstat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode) &&
        !S_ISLNK(before.st_mode))
        return fail(std::string(kNotARegularFile));
    Descriptor file;
    file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (file.fd < 0) {
        if (errno == ENXIO) return fail(std::string(kNotARegularFile));
        return fail(last_os_error_text());
    }
    if (!is_regular(file.fd)) return fail(std::string(kNotARegularFile));
    if (::ftruncate(file.fd, 0) != 0) return fail(last_os_error_text());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace quenro::platform
