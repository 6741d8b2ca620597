/*
 * Splits a path into its last name and an open handle on the folder holding it, and tests whether
 * a text is one such name.
 */
#include "platform/folder_handle.hpp"

namespace quenro::platform {

bool is_single_name(NativeName name) {
    if (name.empty() || (name.size() == 2 && name[0] == NativeChar{'.'} && name[1] == NativeChar{'.'})) return false;
    // On windows the preferred separator is the backslash, so both kinds are refused there; on
    // linux the two tests coincide.
    for (const NativeChar c : name)
        if (c == NativeChar{'/'} || c == std::filesystem::path::preferred_separator) return false;
    return true;
}

Result<NameInFolder> open_containing_folder(const std::filesystem::path& path, bool create,
                                            const RefusedObject& refused) {
    // A root or a path ending in a separator has no last name: "/srv/data/" opens that folder
    // itself, with "." as the name.
    if (!path.has_filename()) {
        auto folder = FolderHandle::open(path, refused);
        if (!folder) return std::move(folder).take_error();
        return NameInFolder{std::move(*folder), NativePath(1, NativeChar{'.'})};
    }
    const std::filesystem::path parent = path.parent_path();
    auto folder = create ? FolderHandle::create(parent, refused) : FolderHandle::open(parent, refused);
    if (!folder) return std::move(folder).take_error();
    return NameInFolder{std::move(*folder), path.filename().native()};
}

}  // namespace quenro::platform
