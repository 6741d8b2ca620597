#pragma once
// A folder held open, below which the host tools open one name at a time and
// never follow a link. The path guard judges a path as text; a name swapped
// for a link after that (a local process renaming in a loop) must not lead the
// tool elsewhere. Opening every name of the judged path below the folder
// before it, without following a link, makes such a swap fail the call: what
// is opened is what was judged, or nothing. A real folder renamed into the
// place of a judged one is no link; each open therefore also takes a
// `refused` test of what it reached (platform/object_identity.hpp), asked for
// every folder on the way and the object opened, which fail with
// kRefusedObject when it refuses one.

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "platform/object_identity.hpp"

namespace quenro::platform {

using NativeChar = std::filesystem::path::value_type;
using NativeName = std::basic_string_view<NativeChar>;
using NativePath = std::filesystem::path::string_type;  // a path's text, not split into its components

class FolderHandle {
public:
#ifdef _WIN32
    using Native = void*;  // a HANDLE
#else
    using Native = int;  // a descriptor opened with O_PATH
#endif

    // The folder at `path` (absolute, as the guard resolved it) with no link
    // anywhere in it. Linux: each name opened below the one before with
    // O_NOFOLLOW, so that every folder on the way is held and judged.
    // Windows: opened as the reparse point itself, refused when it is a link,
    // and its final path must be the path asked for (a link further up would
    // have led elsewhere). The error is the system's text, or kRefusedObject.
    static Result<FolderHandle> open(const std::filesystem::path& path, const RefusedObject& refused = {});

    // The same, creating each missing folder of `path` below its parent by
    // name first (an existing folder is fine).
    static Result<FolderHandle> create(const std::filesystem::path& path, const RefusedObject& refused = {});

    // The folder `name` directly below this one; a link in its place is
    // never followed, the open fails instead. A name that is no single name
    // (is_single_name) fails as an invalid argument.
    Result<FolderHandle> open_folder(NativeName name, const RefusedObject& refused = {}) const;

    Native native() const { return native_; }

    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

private:
    explicit FolderHandle(Native native) : native_(native) {}
    Native native_;
};

// One name that an open below a folder takes: not empty, no separator, not
// "..", so that it names an entry of that folder and nothing further away.
// "." (the folder itself) is one.
bool is_single_name(NativeName name);

// The last name of a path and the folder that holds it, held open.
struct NameInFolder {
    FolderHandle folder;
    NativePath name;  // "." for a root, which is its own folder
};

// The folder of `path`'s last name opened like FolderHandle::open, or with
// `create` like FolderHandle::create.
Result<NameInFolder> open_containing_folder(const std::filesystem::path& path, bool create = false,
                                            const RefusedObject& refused = {});

// The identity of the entry `name` of a folder held open, a link there not
// followed; absent when it is gone or cannot be looked at.
std::optional<ObjectIdentity> identity_below(const FolderHandle& folder, NativeName name);

}  // namespace quenro::platform
