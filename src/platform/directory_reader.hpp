#pragma once
// One folder's entries as the system delivers them, with just enough metadata
// for a listing: whether an entry is a folder (a link never is), its size and
// its last-write time. Windows delivers all of it with the listing; on linux
// the kind comes with the entry and the rest costs one fstatat, asked for only
// when the caller wants it.

#include <cstdint>
#include <memory>
#include <optional>

#include "common/result.hpp"
#include "platform/folder_handle.hpp"

namespace quenro::platform {

struct EntryMetadata {
    std::uint64_t size_bytes = 0;     // for a link, the link's own size
    std::uint64_t modified_unix = 0;  // whole seconds since 1970, 0 before it
};

class DirectoryReader {
public:
    // The entries of the folder held open; the listing has a handle of its
    // own, so the folder's may be closed meanwhile. The error is the
    // system's text ("... (os error N)").
    static Result<DirectoryReader> open(const FolderHandle& folder);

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
