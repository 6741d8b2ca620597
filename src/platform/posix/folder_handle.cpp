#include "platform/folder_handle.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/os_error.hpp"
#include "platform/posix/unique_fd.hpp"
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
// each looked up again once open and judged by what it is: one open and two
// identity lookups per name. The whole path at once (openat2) would be fewer
// calls, but it holds no folder on the way, and a key folder renamed into
// the place of one of them would pass unseen. With `create` a missing folder
// is made below the one before it first.
int open_name_by_name(std::string_view path, bool create, const RefusedObject& refused) {
    std::vector<std::string> names;
    if (!names_of(path, names)) {
        errno = EINVAL;
        return -1;
    }
    UniqueFd folder(::open("/", kFolderFlags));
    if (folder.get() < 0) return -1;
    for (const std::string& name : names) {
        UniqueFd next(::openat(folder.get(), name.c_str(), kFolderFlags));
        if (next.get() < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
            next.reset(::openat(folder.get(), name.c_str(), kFolderFlags));
        }
        if (next.get() < 0) return -1;
        if (!opened_as_judged(folder.get(), name.c_str(), next.get(), refused)) return -1;
        std::swap(folder, next);
    }
    return folder.release();
}

Result<FolderHandle> fail_with_errno() {
    if (errno == kRefusedObjectError) return fail(std::string(kRefusedObject));
    return fail(last_os_error_text());
}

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

Result<FolderHandle> FolderHandle::open(const std::filesystem::path& path, const RefusedObject& refused) {
    const int fd = open_name_by_name(path.native(), /*create=*/false, refused);
    if (fd < 0) return fail_with_errno();
    return FolderHandle(fd);
}

Result<FolderHandle> FolderHandle::open_folder(NativeName name, const RefusedObject& refused) const {
    if (!is_single_name(name)) return fail(os_error_text(EINVAL));
    const std::string terminated(name);
    UniqueFd opened(::openat(native_, terminated.c_str(), kFolderFlags));
    if (opened.get() < 0) return fail_with_errno();
    if (!opened_as_judged(native_, terminated.c_str(), opened.get(), refused)) return fail_with_errno();
    return FolderHandle(opened.release());
}

Result<FolderHandle> FolderHandle::create(const std::filesystem::path& path, const RefusedObject& refused) {
    // Down from the root, making each missing folder below the one before it,
    // so a link put in place of a created folder is never followed either,
    // and the cost grows with the depth, not with its square.
    const int fd = open_name_by_name(path.native(), /*create=*/true, refused);
    if (fd < 0) return fail_with_errno();
    return FolderHandle(fd);
}

}  // namespace quenro::platform
