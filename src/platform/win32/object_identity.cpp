#include "platform/object_identity.hpp"

#include <windows.h>

#include "platform/folder_handle.hpp"
#include "platform/win32/open_below.hpp"

namespace quenro::platform {

std::optional<ObjectIdentity> identity_at(const std::filesystem::path& path) {
    OwnedHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return std::nullopt;
    return identity_of_handle(handle.get());
}

std::optional<ObjectIdentity> identity_below(const FolderHandle& folder, NativeName name) {
    constexpr OpenBelow kLookUp{FILE_READ_ATTRIBUTES, FILE_OPEN, 0};
    OwnedHandle handle;
    if (open_below(folder.native(), name, kLookUp, handle) != 0) return std::nullopt;
    return identity_of_handle(handle.get());
}

}  // namespace quenro::platform
