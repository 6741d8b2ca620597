#include "platform/folder_handle.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/os_error.hpp"
#include "platform/posix/descriptor.hpp"
#include "platform/posix/same_object.hpp"

namespace quenro::platform {

namespace {

// O_PATH: a folder the user may pass through but not list still opens, and
// the descriptor serves only as the base of the opens below it.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names of an absolute path; false for a relative path or one holding
// "..", which no path the guard resolved holds and which would climb out of
// the folder the names were judged below.
bool names_of(std::string_view path, std::vector<std::string>& names) {
    if (path.empty() || path.front() != '/') return false;
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && path[pos] == '/') ++pos;
        const std::size_t start = pos;
        while (pos < path.size() && path[pos] != '/') ++pos;
        const std::string_view name = path.substr(start, pos - start);
        if (name == "..") return false;
        if (!name.empty() && name != ".") names.emplace_back(name);
    }
    return true;
}

// Each name opened below the one before, from the root, none followed, and
// each looked up again once open: one open and one lookup per name. With
// `create` a missing folder is made below the one before it first.
int open_name_by_name(std::string_view path, bool create) {
    std::vector<std::string> names;
    if (!names_of(path, names)) {
        errno = EINVAL;
        return -1;
    }
    Descriptor folder(::open("/", kFolderFlags));
    for (const std::string& name : names) {
        if (folder.fd < 0) return -1;
        Descriptor next(::openat(folder.fd, name.c_str(), kFolderFlags));
        if (next.fd < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.fd, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
            next.fd = ::openat(folder.fd, name.c_str(), kFolderFlags);
        }
        if (next.fd < 0) return -1;
        if (!still_named(folder.fd, name.c_str(), next.fd)) {
            errno = kNoLongerJudged;
            return -1;
        }
        std::swap(folder.fd, next.fd);
    }
    return folder.release();
}

// The kernel answers ENOSYS before 5.6; container sandboxes whose seccomp
// profile does not know the call answer EPERM. Either way it is asked once
// per process and the names are opened one by one from then on.
std::atomic<bool> kernel_has_openat2{true};

long openat2_without_links(const std::filesystem::path& path) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(kFolderFlags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
}

int open_without_links(const std::filesystem::path& path) {
    if (kernel_has_openat2.load(std::memory_order_relaxed)) {
        std::vector<std::string> unused;
        if (!names_of(path.native(), unused)) {
            errno = EINVAL;
            return -1;
        }
        Descriptor opened(static_cast<int>(openat2_without_links(path)));
        if (opened.fd >= 0) {
            // The path looked up once more: what it names now must be what
            // was opened, or a folder stood in for the judged one meanwhile.
            Descriptor again(static_cast<int>(openat2_without_links(path)));
            struct stat first;
            struct stat now;
            if (again.fd < 0 || ::fstat(opened.fd, &first) != 0 || ::fstat(again.fd, &now) != 0 ||
                !same_object(first, now)) {
                errno = kNoLongerJudged;
                return -1;
            }
            return opened.release();
        }
        if (errno != ENOSYS && errno != EPERM) return -1;
        kernel_has_openat2.store(false, std::memory_order_relaxed);
    }
    return open_name_by_name(path.native(), /*create=*/false);
}

Result<FolderHandle> fail_with_errno() { return fail(last_os_error_text()); }

}  // namespace

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (native_ >= 0) ::close(native_);
        native_ = std::exchange(other.native_, -1);
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (native_ >= 0) ::close(native_);
}

Result<FolderHandle> FolderHandle::open(const std::filesystem::path& path) {
    const int fd = open_without_links(path);
    if (fd < 0) return fail_with_errno();
    return FolderHandle(fd);
}

Result<FolderHandle> FolderHandle::open_folder(NativeName name) const {
    if (!is_single_name(name)) return fail(os_error_text(EINVAL));
    const std::string terminated(name);
    Descriptor opened(::openat(native_, terminated.c_str(), kFolderFlags));
    if (opened.fd < 0) return fail_with_errno();
    if (!still_named(native_, terminated.c_str(), opened.fd)) return fail(os_error_text(kNoLongerJudged));
    return FolderHandle(opened.release());
}

Result<FolderHandle> FolderHandle::create(const std::filesystem::path& path) {
    // Down from the root, making each missing folder below the one before it,
    // so a link put in place of a created folder is never followed either,
    // and the cost grows with the depth, not with its square.
    const int fd = open_name_by_name(path.native(), /*create=*/true);
    if (fd < 0) return fail_with_errno();
    return FolderHandle(fd);
}

}  // namespace quenro::platform
