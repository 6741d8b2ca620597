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

namespace quenro::platform {

namespace {

// O_PATH: a folder the user may pass through but not list still opens, and
// the descriptor serves only as the base of the opens below it.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Owns a descriptor until it is handed on.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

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

// Each name opened below the one before, from the root, none followed.
int open_name_by_name(std::string_view path) {
    std::vector<std::string> names;
    if (!names_of(path, names)) {
        errno = EINVAL;
        return -1;
    }
    Descriptor folder(::open("/", kFolderFlags));
    for (const std::string& name : names) {
        if (folder.fd < 0) return -1;
        Descriptor next(::openat(folder.fd, name.c_str(), kFolderFlags));
        std::swap(folder.fd, next.fd);
    }
    return folder.release();
}

// The kernel answers ENOSYS before 5.6 (and in sandboxes that do not know the
// call); it is asked once per process.
std::atomic<bool> kernel_has_openat2{true};

int open_without_links(const std::filesystem::path& path) {
    if (kernel_has_openat2.load(std::memory_order_relaxed)) {
        std::vector<std::string> unused;
        if (!names_of(path.native(), unused)) {
            errno = EINVAL;
            return -1;
        }
        open_how how{};
        how.flags = static_cast<std::uint64_t>(kFolderFlags);
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
        kernel_has_openat2.store(false, std::memory_order_relaxed);
    }
    return open_name_by_name(path.native());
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
    const int fd = ::openat(native_, terminated.c_str(), kFolderFlags);
    if (fd < 0) return fail_with_errno();
    return FolderHandle(fd);
}

Result<FolderHandle> FolderHandle::create(const std::filesystem::path& path) {
    // Up to the deepest folder that exists, then down again creating each
    // missing one below the folder before it, so a link put in place of a
    // created folder is never followed either.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path current = path;
    int fd = -1;
    for (;;) {
        fd = open_without_links(current);
        if (fd >= 0) break;
        const int code = errno;
        const std::filesystem::path parent = current.parent_path();
        if (code != ENOENT || parent == current || parent.empty() || !current.has_filename())
            return fail(os_error_text(code));
        missing.push_back(current.filename());
        current = parent;
    }
    FolderHandle folder(fd);
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        if (::mkdirat(folder.native_, name->c_str(), 0777) != 0 && errno != EEXIST) return fail_with_errno();
        auto next = folder.open_folder(name->native());
        if (!next) return next;
        folder = std::move(*next);
    }
    return folder;
}

}  // namespace quenro::platform
