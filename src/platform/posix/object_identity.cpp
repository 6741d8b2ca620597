/*
 * Looks up the identity of a file system object, either by path or by one name below an open
 * folder, reporting a final link as itself.
 */
#include "platform/object_identity.hpp"

#include <fcntl.h>

#include <string>

#include "platform/folder_handle.hpp"
#include "platform/posix/same_object.hpp"

namespace quenro::platform {

std::optional<ObjectIdentity> identity_at(const std::filesystem::path& path) {
    return identity_of(AT_FDCWD, path.c_str(), 0);
}

std::optional<ObjectIdentity> identity_below(const FolderHandle& folder, NativeName name) {
    if (!is_single_name(name)) return std::nullopt;
    // identity_of needs a NUL-terminated string.
    const std::string terminated(name);
    return identity_of(folder.native(), terminated.c_str(), 0);
}

}  // namespace quenro::platform
