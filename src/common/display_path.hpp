#pragma once
// How a path is shown to the front end and the agents: its text, with every
// character that cannot be represented replaced by U+FFFD (invalid UTF-8 bytes
// on linux, unpaired UTF-16 surrogates on windows). Every path placed in an
// answer record or an error text goes through display_path.

#include <filesystem>
#include <string>
#include <string_view>

namespace quenro {

std::string display_path(const std::filesystem::path& path);

// The path that UTF-8 text names (the inverse for text that came from JSON).
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace quenro
