#pragma once
// Names and path fragments under which credentials and keys live. Blocked
// wherever they occur, also inside the home directory.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quenro {

// True when the path's lower-cased text holds a blocked fragment, or one of
// its plain names equals a blocked name.
bool touches_credential_material(const std::filesystem::path& path);

// Where each blocked name and fragment would lie directly below `home`: the
// places credentials are kept in by the tools that make them.
std::vector<std::filesystem::path> credential_places_below(const std::filesystem::path& home);

// What a walk that descends by name carries from a folder to its entries, so
// that each entry is judged from its name alone, with the outcome that
// touches_credential_material gives for the joined path. Only the end of the
// folder's text is kept: a fragment that a new name completes starts there.
struct CredentialTrail {
    std::string text_tail;      // lower case, "/" as separator
    bool ends_in_separator = false;
#ifdef _WIN32
    std::string acted_on_tail;  // the same over the names windows acts on
#endif
};

// The trail of a folder that itself passed touches_credential_material.
CredentialTrail credential_trail_of(const std::filesystem::path& folder);

// The folder's entry `name_text` (its display form) judged as the joined path would be.
bool entry_touches_credential_material(const CredentialTrail& folder, std::string_view name_text);

// The trail of that entry, for the entries below it.
CredentialTrail credential_trail_below(const CredentialTrail& folder, std::string_view name_text);

}  // namespace quenro
