#pragma once
// The file tools the service's agents use on this computer: list one folder,
// read a window of one file, create or replace one file. Every path passes
// the path guard first and only its resolved form is used.

#include "common/result.hpp"
#include "host/records.hpp"

namespace quenro {

// Folders first, then by name; entries beginning with "." only with
// include_hidden. The error is the guard's text or "cannot list directory: ...".
Result<ListDirOutput> host_list_dir(ListDirInput input);

// `limit` bytes from `offset` (1,000,000 when absent, at most 8,000,000), as
// UTF-8 text when the bytes are valid UTF-8 and not an image, else Base64.
Result<ReadFileOutput> host_read_file(ReadFileInput input);

// Writes `content` (decoded first when `encoding` is exactly "base64"),
// creating missing parent folders; never follows a link in the final name.
Result<WriteFileOutput> host_write_file(WriteFileInput input);

}  // namespace quenro
