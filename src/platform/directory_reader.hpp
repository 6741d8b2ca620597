#pragma once
// One folder's entries as the system delivers them, with just enough metadata
// for a listing: whether an entry is a folder (a link never is), its size and
// its last-write time. Windows delivers all of it with the listing; on linux
// the kind comes with the entry and the rest costs one fstatat, asked for only
// when the caller wants it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "common/result.hpp"

namespace quenro::platform {

using NativeChar = std::filesystem::path::value_type;
using NativeName = std::basic_string_view<NativeChar>;
using NativePath = std::filesystem::path::string_type;  // a path's text, not split into its components

struct EntryMetadata {
    std::uint64_t size_bytes = 0;     // for a link, the link's own size
    std::uint64_t modified_unix = 0;  // whole seconds since 1970, 0 before it
};

class DirectoryReader {
public:
    // The error is the system's text ("... (os error N)").
    static Result<DirectoryReader> open(const std::filesystem::path& folder);

    // The folder `name` of this reader's folder, whose full path is `path`,
    // opened without following a link in its place. Where the system can
    // (linux) it is opened by name below this reader, so a deep tree costs
    // one open per folder rather than a walk of the whole path each time; it
    // may be called after the listing has ended.
    Result<DirectoryReader> open_folder(NativeName name, const NativePath& path) const;

    // The same by path alone, for when the reader above is no longer held.
    static Result<DirectoryReader> open_folder_at(const NativePath& path);

    DirectoryReader(DirectoryReader&&) noexcept;
    DirectoryReader& operator=(DirectoryReader&&) noexcept;
    ~DirectoryReader();

    // Moves to the next entry; false at the end. "." and ".." never appear,
    // and entries the system fails to deliver are passed over.
    bool next();

    // The current entry (valid until the next call of next()).
    NativeName name() const;
    bool is_folder() const;  // a directory, and not a symbolic link or junction
    std::optional<EntryMetadata> metadata();  // absent when it can no longer be read

private:
    struct State;
    explicit DirectoryReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace quenro::platform
