#include "platform/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/os_error.hpp"
#include "platform/posix/unique_fd.hpp"
#include "platform/posix/same_object.hpp"

namespace quenro::platform {

namespace {

bool is_regular(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Why opened_as_judged refused what was opened.
Error fail_after_open() {
    if (errno == kRefusedObjectError) return fail(std::string(kRefusedObject));
    return fail(last_os_error_text());
}

}  // namespace

Result<FileStatus> file_status(const FolderHandle& folder, NativeName name) {
    if (!is_single_name(name)) return fail(os_error_text(EINVAL));
    const std::string terminated(name);
    struct stat info;
    if (::fstatat(folder.native(), terminated.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(last_os_error_text());
    // What the guard resolved never ends in a link; one there now was put in
    // place since, and is refused as an open without following it would be.
    if (S_ISLNK(info.st_mode)) return fail(os_error_text(ELOOP));
    return FileStatus{S_ISDIR(info.st_mode), S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

struct ReadOnlyFile::State {
    UniqueFd file;
    bool past_any_end = false;
    std::uint64_t position = 0;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

Result<ReadOnlyFile> ReadOnlyFile::open(const FolderHandle& folder, NativeName name, const RefusedObject& refused) {
    if (!is_single_name(name)) return fail(os_error_text(EINVAL));
    auto state = std::make_unique<State>();
    const std::string terminated(name);
    // Non-blocking, so a FIFO swapped in after the caller looked cannot hold
    // the open; for a regular file the flag changes nothing.
    state->file.reset(::openat(folder.native(), terminated.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (state->file.get() < 0) return fail(last_os_error_text());
    if (!opened_as_judged(folder.native(), terminated.c_str(), state->file.get(), refused)) return fail_after_open();
    if (!is_regular(state->file.get())) return fail(std::string(kNotARegularFile));
    return ReadOnlyFile(std::move(state));
}

Result<void> ReadOnlyFile::seek(std::uint64_t offset) {
    if (offset > kLargestFileOffset) {
        state_->past_any_end = true;
        return {};
    }
    if (::lseek(state_->file.get(), static_cast<off_t>(offset), SEEK_SET) >= 0) {
        state_->position = offset;
        return {};
    }
    // A position from zero on is refused only past the largest file this
    // file system can hold (16 TiB on ext4), where nothing can be read.
    if (errno == EINVAL) {
        state_->past_any_end = true;
        return {};
    }
    return fail(last_os_error_text());
}

Result<std::size_t> ReadOnlyFile::read_fully(char* buffer, std::size_t size) {
    if (state_->past_any_end) return std::size_t{0};
    // A read whose end would pass the largest offset is refused as invalid
    // by file systems that allow a position that far (tmpfs); nothing lies there.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kLargestFileOffset - state_->position));
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(state_->file.get(), buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    state_->position += done;
    return done;
}

Result<void> write_file_no_follow(const FolderHandle& folder, NativeName name, std::string_view bytes,
                                  const RefusedObject& refused) {
    if (!is_single_name(name)) return fail(os_error_text(EINVAL));
    const std::string terminated(name);
    // A FIFO or socket already there is refused before any open; the open
    // itself does not block and does not truncate, so one swapped in meanwhile
    // fails it (no reader: ENXIO) or the check after it.
    struct stat before;
    if (::fstatat(folder.native(), terminated.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode) && !S_ISLNK(before.st_mode))
        return fail(std::string(kNotARegularFile));
    UniqueFd file(::openat(folder.native(), terminated.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                  0666));
    if (file.get() < 0) {
        if (errno == ENXIO) return fail(std::string(kNotARegularFile));
        return fail(last_os_error_text());
    }
    // Checked before a byte changes: a file put in place for the open is left as it was.
    if (!opened_as_judged(folder.native(), terminated.c_str(), file.get(), refused)) return fail_after_open();
    if (!is_regular(file.get())) return fail(std::string(kNotARegularFile));
    if (::ftruncate(file.get(), 0) != 0) return fail(last_os_error_text());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace quenro::platform
