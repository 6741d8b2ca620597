/*
 * Queries, reads and overwrites files named relative to an already open folder handle. Each
 * operation turns device names away before opening, opens through open_below, and then checks that
 * the handle is a disk object, so nothing is read or truncated before both checks pass. A
 * ReadOnlyFile keeps its own copy of the file position, which seek and read_fully use to stay
 * within the largest offset.
 */
#include "platform/file_access.hpp"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <string>

#include "common/os_error.hpp"
#include "platform/win32/open_below.hpp"

namespace quenro::platform {

namespace {

constexpr DWORD kChunk = 1u << 30;  // ReadFile and WriteFile take 32-bit counts

Result<void> last_error() { return fail(last_os_error_text()); }

Error error_text(DWORD code) { return fail(open_error_text(code)); }

// Truncates the open file at its start and writes all bytes.
Result<void> replace_contents(HANDLE file, std::string_view bytes) {
    // A freshly opened handle stands at offset 0, so setting the end there empties the file; this
    // must come before the first write.
    if (!SetEndOfFile(file)) return last_error();
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        // A buffer of 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
        if (!WriteFile(file, bytes.data() + done, want, &n, nullptr)) return last_error();
        done += n;
    }
    return {};
}

// True for folders as well as files; pipes and character devices fail it.
bool is_disk_file(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// No restriction on the kind of object, so file_status can open folders as well as files.
constexpr OpenBelow kReadAttributes{FILE_READ_ATTRIBUTES, FILE_OPEN, 0};
constexpr OpenBelow kReadFile{FILE_GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE};
// Creates a missing file but leaves an existing one's contents alone, so the checks after opening
// still come before any data is lost.
constexpr OpenBelow kWriteFile{FILE_GENERIC_WRITE, FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE};

}  // namespace

// Devices and other non-disk objects are a successful answer with both flags false and size 0, not
// an error.
Result<FileStatus> file_status(const FolderHandle& folder, NativeName name) {
    if (names_a_device(name)) return FileStatus{false, false, 0};
    OwnedHandle handle;
    if (const DWORD error = open_below(folder.native(), name, kReadAttributes, handle)) return error_text(error);
    if (!is_disk_file(handle.get())) return FileStatus{false, false, 0};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle.get(), &info)) return fail(last_os_error_text());
    const bool is_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size comes in two 32-bit halves: for 5 GiB the high half is 1 and the low half
    // 1073741824.
    return FileStatus{is_folder, !is_folder,
                      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

struct ReadOnlyFile::State {
    OwnedHandle file;
    // Set by a seek beyond any possible file; read_fully then returns 0 bytes instead of an error.
    bool past_any_end = false;
    // Follows the system's file pointer and stays at or below kLargestFileOffset, so the
    // subtraction in read_fully cannot wrap.
    std::uint64_t position = 0;
};

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&&) noexcept = default;
ReadOnlyFile::~ReadOnlyFile() = default;

Result<ReadOnlyFile> ReadOnlyFile::open(const FolderHandle& folder, NativeName name, const RefusedObject& refused) {
    if (names_a_device(name)) return fail(std::string(kNotARegularFile));
    auto state = std::make_unique<State>();
    if (const DWORD error = open_below(folder.native(), name, kReadFile, state->file, refused)) return error_text(error);
    if (!is_disk_file(state->file.get())) return fail(std::string(kNotARegularFile));
    return ReadOnlyFile(std::move(state));
}

Result<void> ReadOnlyFile::seek(std::uint64_t offset) {
    // Compared while still unsigned, before the cast to a signed LONGLONG.
    if (offset > kLargestFileOffset) {
        state_->past_any_end = true;
        return {};
    }
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (SetFilePointerEx(state_->file.get(), distance, nullptr, FILE_BEGIN)) {
        state_->position = offset;
        return {};
    }
    // Refused only past the largest file the file system can hold, where
    // nothing can be read.
    if (GetLastError() == ERROR_INVALID_PARAMETER) {
        state_->past_any_end = true;
        return {};
    }
    return last_error();
}

// Loops until the buffer is full or the file ends, since one ReadFile may deliver less than asked;
// a count below `size` therefore means the end was reached, and 0 is not a failure.
Result<std::size_t> ReadOnlyFile::read_fully(char* buffer, std::size_t size) {
    if (state_->past_any_end) return std::size_t{0};
    // Nothing lies past the largest offset, and a read whose end would pass
    // it can be refused as invalid.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kLargestFileOffset - state_->position));
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, kChunk));
        if (!ReadFile(state_->file.get(), buffer + done, want, &n, nullptr)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return fail(last_os_error_text());
        }
        if (n == 0) break;
        done += n;
    }
    state_->position += done;
    return done;
}

Result<void> write_file_no_follow(const FolderHandle& folder, NativeName name, std::string_view bytes,
                                  const RefusedObject& refused) {
    if (names_a_device(name)) return fail(std::string(kNotARegularFile));
    OwnedHandle file;
    if (const DWORD error = open_below(folder.native(), name, kWriteFile, file, refused)) return error_text(error);
    // Must precede replace_contents, which starts by truncating.
    if (!is_disk_file(file.get())) return fail(std::string(kNotARegularFile));
    return replace_contents(file.get(), bytes);
}

}  // namespace quenro::platform
