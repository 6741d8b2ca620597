#include "platform/directory_reader.hpp"

#include <windows.h>

#include <string>

#include "common/os_error.hpp"
#include "platform/win32/open_below.hpp"

namespace quenro::platform {

namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

}  // namespace

// The listing is read in batches from a handle of its own, not by path: what
// is listed is the folder that was opened, whatever has become of its name.
struct DirectoryReader::State {
    OwnedHandle folder;
    alignas(LONGLONG) unsigned char batch[64 * 1024];
    const FILE_ID_BOTH_DIR_INFO* entry = nullptr;
    bool started = false;
    bool ended = false;

    // The next entry of the batch, or of a new batch; false at the end.
    bool advance() {
        if (entry != nullptr && entry->NextEntryOffset != 0) {
            entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const unsigned char*>(entry) +
                                                                   entry->NextEntryOffset);
            return true;
        }
        if (ended) return false;
        const FILE_INFO_BY_HANDLE_CLASS kind = started ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
        started = true;
        // An error other than the end also ends the listing: what the system
        // fails to deliver is passed over.
        if (!GetFileInformationByHandleEx(folder.get(), kind, batch, sizeof batch)) {
            ended = true;
            entry = nullptr;
            return false;
        }
        entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(batch);
        return true;
    }
};

DirectoryReader::DirectoryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
DirectoryReader::DirectoryReader(DirectoryReader&&) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&&) noexcept = default;
DirectoryReader::~DirectoryReader() = default;

Result<DirectoryReader> DirectoryReader::open(const FolderHandle& folder) {
    auto state = std::make_unique<State>();
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), folder.native(), GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return fail(last_os_error_text());
    state->folder = OwnedHandle(copy);
    return DirectoryReader(std::move(state));
}

bool DirectoryReader::next() {
    State& s = *state_;
    while (s.advance()) {
        const NativeName name = this->name();
        if (name == L"." || name == L"..") continue;
        return true;
    }
    return false;
}

NativeName DirectoryReader::name() const {
    const FILE_ID_BOTH_DIR_INFO& d = *state_->entry;
    return NativeName(d.FileName, d.FileNameLength / sizeof(wchar_t));
}

bool DirectoryReader::is_folder() const {
    const FILE_ID_BOTH_DIR_INFO& d = *state_->entry;
    if ((d.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    // For a reparse point the listing carries its tag where the size of the
    // extended attributes would be.
    const bool link = (d.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (d.EaSize & kNameSurrogateBit) != 0;
    return !link;
}

std::optional<EntryMetadata> DirectoryReader::metadata() {
    const FILE_ID_BOTH_DIR_INFO& d = *state_->entry;
    EntryMetadata meta;
    meta.size_bytes = static_cast<std::uint64_t>(d.EndOfFile.QuadPart);
    const auto written = static_cast<std::uint64_t>(d.LastWriteTime.QuadPart);
    meta.modified_unix = written < kUnixEpochAsFileTime ? 0 : (written - kUnixEpochAsFileTime) / 10000000ULL;
    return meta;
}

}  // namespace quenro::platform
