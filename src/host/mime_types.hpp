#pragma once
// The content type host_read_file reports, chosen by the file name's
// extension alone (never by sniffing the bytes).

#include <filesystem>
#include <string_view>

namespace quenro {

// The extension is the text after the last "." of the final name, lower-cased;
// a name whose only dot is its first character has none. Unknown extensions
// and none give "application/octet-stream".
std::string_view mime_type_by_extension(const std::filesystem::path& path);

}  // namespace quenro
