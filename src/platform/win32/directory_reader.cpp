#include "platform/directory_reader.hpp"

#include <windows.h>

#include <string>

#include "common/os_error.hpp"

namespace quenro::platform {

namespace {

// Reparse tags with this bit name another object: symbolic links, junctions.
constexpr DWORD kNameSurrogateBit = 0x20000000;
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

}  // namespace

struct DirectoryReader::State {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool pending_first = false;

    ~State() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
};

DirectoryReader::DirectoryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
DirectoryReader::DirectoryReader(DirectoryReader&&) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&&) noexcept = default;
DirectoryReader::~DirectoryReader() = default;

Result<DirectoryReader> DirectoryReader::open(const std::filesystem::path& folder) {
    std::wstring pattern = folder.native();
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern.push_back(L'\\');
    pattern.push_back(L'*');
    auto state = std::make_unique<State>();
    state->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state->data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (state->find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A drive's root can be empty: not even "." and ".." are delivered.
        if (code != ERROR_FILE_NOT_FOUND) return fail(os_error_text(static_cast<int>(code)));
    } else {
        state->pending_first = true;
    }
    return DirectoryReader(std::move(state));
}

// FindFirstFile takes a path, not a folder handle and a name, so the folder
// is opened by its path. A link in its place has been told apart by the
// listing that named it.
Result<DirectoryReader> DirectoryReader::open_folder(NativeName, const NativePath& path) const { return open(path); }

Result<DirectoryReader> DirectoryReader::open_folder_at(const NativePath& path) { return open(path); }

bool DirectoryReader::next() {
    State& s = *state_;
    if (s.find == INVALID_HANDLE_VALUE) return false;
    for (;;) {
        if (s.pending_first)
            s.pending_first = false;
        else if (!FindNextFileW(s.find, &s.data))
            return false;
        const wchar_t* name = s.data.cFileName;
        if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
        return true;
    }
}

NativeName DirectoryReader::name() const { return NativeName(state_->data.cFileName); }

bool DirectoryReader::is_folder() const {
    const WIN32_FIND_DATAW& d = state_->data;
    if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    const bool link = (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (d.dwReserved0 & kNameSurrogateBit) != 0;
    return !link;
}

std::optional<EntryMetadata> DirectoryReader::metadata() {
    const WIN32_FIND_DATAW& d = state_->data;
    EntryMetadata meta;
    meta.size_bytes = (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    const std::uint64_t written =
        (static_cast<std::uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
    meta.modified_unix = written < kUnixEpochAsFileTime ? 0 : (written - kUnixEpochAsFileTime) / 10000000ULL;
    return meta;
}

}  // namespace quenro::platform
