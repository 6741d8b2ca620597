#pragma once
// Names and path fragments under which credentials and keys live. Blocked
// wherever they occur, also inside the home directory.

#include <filesystem>

namespace quenro {

// True when the path's lower-cased text holds a blocked fragment, or one of
// its plain names equals a blocked name.
bool touches_credential_material(const std::filesystem::path& path);

}  // namespace quenro
