#pragma once
// The file operations the host tools need, each on a name below a folder held
// open (platform/folder_handle.hpp) and never following a link in that name,
// each reporting the system's error text ("... (os error N)") on failure.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "common/result.hpp"
#include "platform/folder_handle.hpp"

namespace quenro::platform {

struct FileStatus {
    bool is_folder = false;
    bool is_regular = false;  // neither a folder nor a FIFO, device or socket
    std::uint64_t size_bytes = 0;
};

// The error of an open that met something other than a regular file (a FIFO,
// a device, a socket). Opening such a thing the ordinary way can block until
// a peer appears, or act on the device instead of a file.
inline constexpr std::string_view kNotARegularFile = "not a regular file";

// No file can be longer than this, so a read from beyond it reads nothing.
inline constexpr std::uint64_t kLargestFileOffset = std::numeric_limits<std::int64_t>::max();

// The metadata of `name` in `folder`. A link there is not followed: it fails
// with the system's text for a link met where none may be.
Result<FileStatus> file_status(const FolderHandle& folder, NativeName name);

// A regular file opened for reading, without ever blocking in the open and
// without following a link in its name; other processes may go on reading,
// writing and deleting it meanwhile. Anything else fails with kNotARegularFile.
class ReadOnlyFile {
public:
    // A `refused` file fails with kRefusedObject before a byte is read.
    static Result<ReadOnlyFile> open(const FolderHandle& folder, NativeName name, const RefusedObject& refused = {});

    ReadOnlyFile(ReadOnlyFile&&) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&&) noexcept;
    ~ReadOnlyFile();

    // Moves to a byte position from the start; beyond the end is allowed, also
    // beyond the largest file the file system can hold (up to 2^64-1), after
    // which the reads read nothing.
    Result<void> seek(std::uint64_t offset);
    // Reads until `size` bytes are in `buffer` or the file ends; the count read.
    Result<std::size_t> read_fully(char* buffer, std::size_t size);

private:
    struct State;
    explicit ReadOnlyFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Creates `name` in `folder` or truncates it, then writes all bytes. A link in
// the name is never followed (the open fails instead), so a link put in place
// after the path was checked cannot redirect the write; a FIFO, device or
// socket fails with kNotARegularFile before anything is written, and a
// `refused` file with kRefusedObject before a byte changes.
Result<void> write_file_no_follow(const FolderHandle& folder, NativeName name, std::string_view bytes,
                                  const RefusedObject& refused = {});

}  // namespace quenro::platform
