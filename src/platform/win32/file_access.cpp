#include "platform/file_access.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "common/os_error.hpp"

namespace quenro::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kChunk = 1u << 30;  // ReadFile and WriteFile take 32-bit counts
// "The create operation stopped after reaching a symbolic link."; not in
// every SDK's headers.
constexpr int kStoppedOnSymlink = 681;
// Reparse tags with this bit name another object: symbolic links, junctions.
constexpr DWORD kNameSurrogateBit = 0x20000000;

struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
    }
};

Result<void> last_error() { return fail(last_os_error_text()); }

// Truncates the open file at its start and writes all bytes.
Result<void> replace_contents(HANDLE file, std::string_view bytes) {
    if (!SetEndOfFile(file)) return last_error();
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
        if (!WriteFile(file, bytes.data() + done, want, &n, nullptr)) return last_error();
        done += n;
    }
    return {};
}

bool is_disk_file(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

bool is_folder_following_links(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Result<FileStatus> file_status(const std::filesystem::path& path) {
    Handle handle{CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (handle.value == INVALID_HANDLE_VALUE) return fail(last_os_error_text());
    // A device name (NUL, CON, COM1) opens the device in any folder.
    if (!is_disk_file(handle.value)) return FileStatus{false, false, 0};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.value, &info)) return fail(last_os_error_text());
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return FileStatus{folder, !folder, (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

struct ReadOnlyFile::State {
    Handle file;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

Result<ReadOnlyFile> ReadOnlyFile::open(const std::filesystem::path& path) {
    auto state = std::make_unique<State>();
    state->file.value = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state->file.value == INVALID_HANDLE_VALUE) return fail(last_os_error_text());
    if (!is_disk_file(state->file.value)) return fail(std::string(kNotARegularFile));
    return ReadOnlyFile(std::move(state));
}

Result<void> ReadOnlyFile::seek(std::uint64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(state_->file.value, distance, nullptr, FILE_BEGIN)) return last_error();
    return {};
}

Result<std::size_t> ReadOnlyFile::read_fully(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, kChunk));
        if (!ReadFile(state_->file.value, buffer + done, want, &n, nullptr)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return fail(last_os_error_text());
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

Result<void> create_directories(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
    DWORD code = GetLastError();
    if (code != ERROR_PATH_NOT_FOUND && code != ERROR_FILE_NOT_FOUND) {
        if (is_folder_following_links(folder)) return {};
        return fail(os_error_text(static_cast<int>(code)));
    }
    const std::filesystem::path parent = folder.parent_path();
    if (parent == folder || parent.empty()) return fail(os_error_text(static_cast<int>(code)));
    if (auto made = platform::create_directories(parent); !made) return made;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
    code = GetLastError();
    if (is_folder_following_links(folder)) return {};
    return fail(os_error_text(static_cast<int>(code)));
}

Result<void> write_file_no_follow(const std::filesystem::path& path, std::string_view bytes) {
    // Opened as the reparse point itself, so a link in the final name is seen
    // and refused rather than followed.
    Handle file{CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE) return last_error();
    if (!is_disk_file(file.value)) return fail(std::string(kNotARegularFile));
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!GetFileInformationByHandleEx(file.value, FileAttributeTagInfo, &tag, sizeof tag)) return last_error();
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return replace_contents(file.value, bytes);
    if ((tag.ReparseTag & kNameSurrogateBit) != 0) return fail(os_error_text(kStoppedOnSymlink));

    // A reparse point that names no other object (a cloud placeholder, a
    // deduplicated file) is an ordinary file whose filter must take part in
    // the write: open it the ordinary way, and only if it is still the same file.
    Handle plain{CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr)};
    if (plain.value == INVALID_HANDLE_VALUE) return last_error();
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    if (!GetFileInformationByHandle(file.value, &first) || !GetFileInformationByHandle(plain.value, &second))
        return last_error();
    if (first.dwVolumeSerialNumber != second.dwVolumeSerialNumber || first.nFileIndexHigh != second.nFileIndexHigh ||
        first.nFileIndexLow != second.nFileIndexLow)
        return fail(os_error_text(kStoppedOnSymlink));
    return replace_contents(plain.value, bytes);
}

}  // namespace quenro::platform
