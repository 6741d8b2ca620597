/*
 * Carries out the list, read and write tools on paths given as text. Each tool first has the guard
 * resolve the path, then opens it with the test from credential_objects_now, so an object once
 * seen under a credential name is refused even where its present path passes. Listing also adds to
 * that memory as it goes through the entries. Failures return as error text that names the step
 * that failed.
 */
#include "host/file_tools.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "common/base64.hpp"
#include "common/display_path.hpp"
#include "common/unicode_trim.hpp"
#include "common/utf8.hpp"
#include "host/credential_blocklist.hpp"
#include "host/credential_objects.hpp"
#include "host/file_entry.hpp"
#include "host/mime_types.hpp"
#include "host/path_guard.hpp"
#include "platform/directory_reader.hpp"
#include "platform/file_access.hpp"

namespace quenro {

namespace {

constexpr std::uint64_t kDefaultReadCount = 1'000'000;
constexpr std::uint64_t kMaxReadCount = 8'000'000;

bool is_hidden(platform::NativeName name) { return !name.empty() && name.front() == '.'; }

std::string not_a_regular_file(const std::filesystem::path& path) {
    return std::string(platform::kNotARegularFile) + ": " + display_path(path);
}

// The error of an open: a refused object is refused as the guard refuses
// its path, the rest is `what` failing.
std::string open_failure(const std::string& what, const std::string& error, const std::filesystem::path& path) {
    // Matches the whole error text, so the platform layer has to hand this constant back with
    // nothing added, or the refusal would read as an ordinary failure.
    if (error == platform::kRefusedObject) return credential_refusal(path);
    return what + error;
}

}  // namespace

Result<ListDirOutput> host_list_dir(ListDirInput input) {
    auto folder = resolve_guarded_path(input.path);
    if (!folder) return std::move(folder).take_error();
    // The reader below works from this handle and not from the path, so the folder listed is the
    // one the test was applied to.
    auto handle = platform::FolderHandle::open(*folder, credential_objects_now());
    if (!handle) return fail(open_failure("cannot list directory: ", handle.error(), *folder));
    auto reader = platform::DirectoryReader::open(*handle);
    if (!reader) return fail("cannot list directory: " + reader.error());

    const bool include_hidden = input.include_hidden.value_or(false);
    // Computed once for the folder, so that each entry is judged by its name without building and
    // checking a joined path.
    const CredentialTrail trail = credential_trail_of(*folder);
    ListDirOutput output;
    output.path = display_path(*folder);
    while (reader->next()) {
        const platform::NativeName name = reader->name();
        // Seen under its blocked name, so that it is known wherever it is moved.
        if (entry_touches_credential_material(trail, entry_name_text(name)))
            if (const auto identity = platform::identity_below(*handle, name)) remember_credential_object(*identity);
        // Has to stay below the credential check: an entry whose name starts with a dot is
        // remembered even when it is left out of the output.
        if (!include_hidden && is_hidden(name)) continue;
        const auto meta = reader->metadata();
        if (!meta) continue;  // gone between the listing and now
        FileEntry entry;
        entry.name = entry_name_text(name);
        entry.path = display_path(join_entry(*folder, name));
        entry.is_dir = reader->is_folder();
        entry.size_bytes = entry.is_dir ? 0 : meta->size_bytes;
        entry.modified_unix = meta->modified_unix;
        output.entries.push_back(std::move(entry));
    }
    sort_dir_entries(output.entries);
    return output;
}

Result<ReadFileOutput> host_read_file(ReadFileInput input) {
    auto path = resolve_guarded_path(input.path);
    if (!path) return std::move(path).take_error();
    // Opened as judged: every folder of the path and the file's own name
    // without following a link, so one swapped in since fails the read.
    const auto refused = credential_objects_now();
    auto place = platform::open_containing_folder(*path, /*create=*/false, refused);
    if (!place) return fail(open_failure("cannot stat file: ", place.error(), *path));
    // Looked up before the open so that a folder and other non-regular objects get messages of
    // their own. The size taken here is also the one reported and compared with the end of the
    // window below.
    const auto status = platform::file_status(place->folder, place->name);
    if (!status) return fail("cannot stat file: " + status.error());
    if (status->is_folder) return fail(display_path(*path) + " is a directory \u2014 use host_list_dir");
    if (!status->is_regular) return fail(not_a_regular_file(*path));

    auto file = platform::ReadOnlyFile::open(place->folder, place->name, refused);
    // The name may have come to stand for another object since the status was taken, so the open
    // can still find something that is not a regular file.
    if (!file && file.error() == platform::kNotARegularFile) return fail(not_a_regular_file(*path));
    if (!file) return fail(open_failure("cannot open file: ", file.error(), *path));
    const std::uint64_t offset = input.offset.value_or(0);
    if (offset != 0) {
        if (auto sought = file->seek(offset); !sought) return fail("cannot seek: " + sought.error());
    }
    // The cap is applied before the cast, so a huge limit cannot wrap in a narrower size_t:
    // 9,000,000 becomes 8,000,000. A limit of 0 is kept and reads nothing.
    const auto count =
        static_cast<std::size_t>(input.limit ? std::min(*input.limit, kMaxReadCount) : kDefaultReadCount);
    // The buffer starts uninitialized; only the first *read bytes are looked at, through `chunk`.
    const auto buffer = std::make_unique_for_overwrite<char[]>(count);
    const auto read = file->read_fully(buffer.get(), count);
    if (!read) return fail("cannot read file: " + read.error());
    const std::string_view chunk(buffer.get(), *read);

    ReadFileOutput output;
    output.path = display_path(*path);
    output.mime_type = std::string(mime_type_by_extension(*path));
    // Judged on this window alone: one that begins or ends inside a multi-byte character is not
    // valid UTF-8 and goes out as Base64, though the whole file may be text. An SVG is Base64 too,
    // because its type starts with "image/".
    if (is_valid_utf8(chunk) && !output.mime_type.starts_with("image/")) {
        output.content.assign(chunk);
        output.encoding = "utf8";
    } else {
        output.content = base64_encode(chunk);
        output.encoding = "base64";
    }
    output.size_bytes = status->size_bytes;
    // Stops at the largest value instead of wrapping, since a wrapped end would look small and
    // report truncation wrongly. For a file of 2,500,000 bytes and the default count, offset 0
    // ends at 1,000,000 and is truncated, while offset 2,000,000 ends at 2,500,000 and is not.
    const std::uint64_t end = offset > std::numeric_limits<std::uint64_t>::max() - *read
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : offset + *read;
    output.truncated = end < status->size_bytes;
    return output;
}

Result<WriteFileOutput> host_write_file(WriteFileInput input) {
    auto path = resolve_guarded_path(input.path);
    if (!path) return std::move(path).take_error();

    // Declared outside the branch because `bytes` may point into it until the write is done.
    std::string decoded;
    std::string_view bytes = input.content;
    // Any other encoding value, "BASE64" included, leaves the content to be written as it stands.
    // Decoding comes before the folders are opened, so invalid Base64 creates nothing on disk.
    if (input.encoding && *input.encoding == "base64") {
        auto result = base64_decode(trim_unicode_whitespace(input.content));
        if (!result) return fail("content is not valid base64: " + result.error());
        decoded = std::move(*result);
        bytes = decoded;
    }

    // The folders are opened, and the missing ones made, each below the one
    // before by name without following a link, and the file likewise.
    const auto refused = credential_objects_now();
    auto place = platform::open_containing_folder(*path, /*create=*/true, refused);
    if (!place) return fail(open_failure("cannot create directory: ", place.error(), *path));
    if (auto written = platform::write_file_no_follow(place->folder, place->name, bytes, refused); !written) {
        if (written.error() == platform::kNotARegularFile) return fail(not_a_regular_file(*path));
        return fail(open_failure("cannot write file: ", written.error(), *path));
    }
    // Counts the bytes after decoding: "aGk=" reports 2, not 4.
    return WriteFileOutput{display_path(*path), bytes.size()};
}

}  // namespace quenro
