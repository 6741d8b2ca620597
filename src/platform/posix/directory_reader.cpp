/*
 * Lists a held folder through a directory stream of its own. next moves to an entry and settles
 * whether it is a folder; name, is_folder and metadata then answer for that entry, so they need a
 * next that returned true. A stat is made only when the kind or the metadata calls for it, and is
 * kept until the next entry.
 */
#include "platform/directory_reader.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/os_error.hpp"

namespace quenro::platform {

struct DirectoryReader::State {
    DIR* dir = nullptr;
    dirent* entry = nullptr;
    bool folder = false;
    bool have_stat = false;
    struct stat info {};

    ~State() {
        if (dir != nullptr) ::closedir(dir);
    }

    // Looks the name up below the open stream, not by path, and describes a link itself rather
    // than its target.
    bool stat_entry() {
        have_stat = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
        return have_stat;
    }
};

DirectoryReader::DirectoryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
DirectoryReader::DirectoryReader(DirectoryReader&&) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&&) noexcept = default;
DirectoryReader::~DirectoryReader() = default;

Result<DirectoryReader> DirectoryReader::open(const FolderHandle& folder) {
    // "." below the held folder: a listing descriptor of its own, for the
    // folder itself whatever has become of its name.
    const int fd = ::openat(folder.native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(last_os_error_text());
    auto state = std::make_unique<State>();
    // From here the stream owns fd, and closedir closes both. On failure fd is still ours, and
    // errno is saved before close can change it.
    state->dir = ::fdopendir(fd);
    if (state->dir == nullptr) {
        const int code = errno;
        ::close(fd);
        return fail(os_error_text(code));
    }
    return DirectoryReader(std::move(state));
}

bool DirectoryReader::next() {
    State& s = *state_;
    for (;;) {
        s.entry = ::readdir(s.dir);
        if (s.entry == nullptr) return false;
        const char* name = s.entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // The stat held in info belongs to the entry before.
        s.have_stat = false;
        switch (s.entry->d_type) {
            case DT_DIR: s.folder = true; return true;
            case DT_UNKNOWN:
                // Some file systems leave the kind to a stat of its own.
                if (!s.stat_entry()) continue;
                s.folder = S_ISDIR(s.info.st_mode);
                return true;
            // A link lands here, so one that points to a folder is not reported as a folder.
            default: s.folder = false; return true;
        }
    }
}

NativeName DirectoryReader::name() const { return NativeName(state_->entry->d_name); }

bool DirectoryReader::is_folder() const { return state_->folder; }

std::optional<EntryMetadata> DirectoryReader::metadata() {
    State& s = *state_;
    if (!s.have_stat && !s.stat_entry()) return std::nullopt;
    EntryMetadata meta;
    meta.size_bytes = static_cast<std::uint64_t>(s.info.st_size);
    // Times before 1970 are negative and would turn huge as unsigned, so -5 becomes 0.
    meta.modified_unix = s.info.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(s.info.st_mtim.tv_sec);
    return meta;
}

}  // namespace quenro::platform
