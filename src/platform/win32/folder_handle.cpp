#include "platform/folder_handle.hpp"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/os_error.hpp"
#include "platform/win32/final_path_name.hpp"
#include "platform/win32/open_below.hpp"

namespace quenro::platform {

namespace {

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Separators of either kind as "\", no trailing one unless it ends a root.
std::wstring comparable(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return text;
}

// Letter case as the file system compares names.
bool same_path(const std::wstring& a, const std::wstring& b) {
    const std::wstring x = comparable(a);
    const std::wstring y = comparable(b);
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

// A path the Win32 calls take whatever its length: long ones get the "\\?\"
// form, which the text rules no longer apply to (the guard's paths need none).
std::wstring openable(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
    std::wstring text = comparable(path);
    if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}

std::optional<std::wstring> final_path_of(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return path_from_final_path_name(std::move(buffer));
        }
        buffer.resize(length);
    }
}

// The folder at `path` opened as the reparse point itself: a link there is
// refused, and the final path of what was opened must be `path`, which it is
// not when a link further up led elsewhere; a `refused` folder fails with
// kRefusedObjectCode. The Win32 error code, 0 on success.
DWORD open_folder_path(const std::filesystem::path& path, OwnedHandle& opened, const RefusedObject& refused) {
    OwnedHandle handle(CreateFileW(openable(path.native()).c_str(), kFolderAccess,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return GetLastError();
    DWORD tag = 0;
    DWORD attributes = 0;
    if (!reparse_tag_of(handle.get(), tag, attributes)) return GetLastError();
    if ((tag & kNameSurrogateBit) != 0) return kStoppedOnSymlink;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
    const auto final_path = final_path_of(handle.get());
    if (!final_path) return GetLastError();
    if (!same_path(*final_path, path.native())) return kStoppedOnSymlink;
    if (refused) {
        const auto identity = identity_of_handle(handle.get());
        if (!identity) return GetLastError();
        if (refused(*identity)) return kRefusedObjectCode;
    }
    opened = std::move(handle);
    return 0;
}

constexpr OpenBelow kOpenFolder{kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE};
constexpr OpenBelow kOpenOrMakeFolder{kFolderAccess, FILE_OPEN_IF, FILE_DIRECTORY_FILE};

}  // namespace

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : native_(std::exchange(other.native_, INVALID_HANDLE_VALUE)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (native_ != INVALID_HANDLE_VALUE) CloseHandle(native_);
        native_ = std::exchange(other.native_, INVALID_HANDLE_VALUE);
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (native_ != INVALID_HANDLE_VALUE) CloseHandle(native_);
}

Result<FolderHandle> FolderHandle::open(const std::filesystem::path& path, const RefusedObject& refused) {
    OwnedHandle handle;
    if (const DWORD error = open_folder_path(path, handle, refused)) return fail(open_error_text(error));
    return FolderHandle(handle.release());
}

Result<FolderHandle> FolderHandle::open_folder(NativeName name, const RefusedObject& refused) const {
    OwnedHandle handle;
    if (const DWORD error = open_below(native_, name, kOpenFolder, handle, refused)) return fail(open_error_text(error));
    return FolderHandle(handle.release());
}

Result<FolderHandle> FolderHandle::create(const std::filesystem::path& path, const RefusedObject& refused) {
    // Up to the deepest folder that exists, then down again creating each
    // missing one below the folder before it, so a link put in place of a
    // created folder is never followed either.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path current = path;
    OwnedHandle folder;
    for (;;) {
        const DWORD error = open_folder_path(current, folder, refused);
        if (error == 0) break;
        const std::filesystem::path parent = current.parent_path();
        const bool absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (!absent || parent == current || parent.empty() || !current.has_filename())
            return fail(open_error_text(error));
        missing.push_back(current.filename());
        current = parent;
    }
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        OwnedHandle next;
        if (const DWORD error = open_below(folder.get(), name->native(), kOpenOrMakeFolder, next, refused))
            return fail(open_error_text(error));
        folder = std::move(next);
    }
    return FolderHandle(folder.release());
}

}  // namespace quenro::platform
