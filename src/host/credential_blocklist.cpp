#include "host/credential_blocklist.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_path.hpp"
#include "common/unicode_lower.hpp"

namespace quenro {

namespace {

// Lower case, "/" as separator; matched as plain substrings.
constexpr std::array<std::string_view, 5> blocked_path_fragments = {
    "library/keychains",
    "appdata/local/microsoft/credentials",
    "appdata/roaming/microsoft/crypto",
    ".config/gcloud",
    ".local/share/keyrings",
};

// Lower case; matched against whole path components.
constexpr std::array<std::string_view, 13> blocked_path_names = {
    ".ssh",    ".aws",       ".age",        ".kern",       ".kube", ".gnupg", ".netrc", "id_rsa", ".docker",
    "keychains", "id_ed25519", "credentials", ".git-credentials",
};

// A fragment that ends in a new name starts at most this far before it.
constexpr std::size_t kTrailBytes =
    std::max_element(blocked_path_fragments.begin(), blocked_path_fragments.end(),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
        ->size() -
    1;

// Whether a name beginning with the byte `first` can be blocked: a blocked
// name begins with its own first character, and a fragment that a name
// completes reaches into it from the fragment's last "/" on, as no name holds
// a separator. Any other ASCII byte rules the name out at once, which a walk
// meeting every entry of a large tree needs; a byte from 0x80 on may begin a
// character whose lower case is ASCII (the Kelvin sign).
constexpr bool may_begin_blocked_name(unsigned char first) {
    if (first >= 0x80) return true;
    if (first >= 'A' && first <= 'Z') first = static_cast<unsigned char>(first - 'A' + 'a');
    for (const std::string_view name : blocked_path_names)
        if (static_cast<unsigned char>(name.front()) == first) return true;
    for (const std::string_view fragment : blocked_path_fragments)
        if (static_cast<unsigned char>(fragment[fragment.rfind('/') + 1]) == first) return true;
    return false;
}

bool has_blocked_fragment(std::string_view lowered_text) {
    return std::any_of(blocked_path_fragments.begin(), blocked_path_fragments.end(),
                       [&](std::string_view fragment) { return lowered_text.find(fragment) != std::string::npos; });
}

bool is_blocked_name(std::string_view lowered_name) {
    return std::find(blocked_path_names.begin(), blocked_path_names.end(), lowered_name) != blocked_path_names.end();
}

// The plain names of the path, lower-cased. The drive or share and the root
// come first in the iteration; they are not names.
std::vector<std::string> lowered_names(const std::filesystem::path& path) {
    std::vector<std::string> names;
    std::size_t prefix = (path.has_root_name() ? 1 : 0) + (path.has_root_directory() ? 1 : 0);
    for (const auto& component : path) {
        if (prefix > 0) {
            --prefix;
            continue;
        }
        if (component == "." || component == ".." || component.empty()) continue;
        names.push_back(unicode_lower(display_path(component)));
    }
    return names;
}

#ifdef _WIN32
// The name windows acts on when a missing name is opened or created: a stream
// suffix (":stream") addresses the file before it, and trailing dots and
// blanks are dropped. Without this, "id_rsa." or ".ssh.\authorized_keys"
// would pass the names test and then create the blocked name itself.
std::string_view name_windows_acts_on(std::string_view name) {
    name = name.substr(0, name.find(':'));
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}
#endif

void keep_trail(std::string& text) {
    if (text.size() > kTrailBytes) text.erase(0, text.size() - kTrailBytes);
}

// `folder_tail` followed by the separator and the lower-cased name, as the
// fragment test sees a joined path.
std::string joined_text(const CredentialTrail& folder, std::string_view lowered_name) {
    std::string text = folder.text_tail;
    if (!folder.ends_in_separator) text.push_back('/');
    const std::size_t name_start = text.size();
    text.append(lowered_name);
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(name_start), text.end(), '\\', '/');
    return text;
}

}  // namespace

CredentialTrail credential_trail_of(const std::filesystem::path& folder) {
    CredentialTrail trail;
    trail.text_tail = unicode_lower(display_path(folder));
    std::replace(trail.text_tail.begin(), trail.text_tail.end(), '\\', '/');
    keep_trail(trail.text_tail);
    // The join adds no separator after a root.
    const auto& native = folder.native();
    trail.ends_in_separator =
        !native.empty() && (native.back() == std::filesystem::path::preferred_separator || native.back() == '/');
#ifdef _WIN32
    for (const auto& name : lowered_names(folder)) {
        trail.acted_on_tail.push_back('/');
        trail.acted_on_tail.append(name_windows_acts_on(name));
    }
    keep_trail(trail.acted_on_tail);
#endif
    return trail;
}

bool entry_touches_credential_material(const CredentialTrail& folder, std::string_view name_text) {
    if (!name_text.empty() && !may_begin_blocked_name(static_cast<unsigned char>(name_text.front()))) return false;
    const std::string name = unicode_lower(name_text);
    if (is_blocked_name(name) || has_blocked_fragment(joined_text(folder, name))) return true;
#ifdef _WIN32
    const std::string_view effective = name_windows_acts_on(name);
    if (is_blocked_name(effective)) return true;
    if (has_blocked_fragment(folder.acted_on_tail + "/" + std::string(effective))) return true;
#endif
    return false;
}

CredentialTrail credential_trail_below(const CredentialTrail& folder, std::string_view name_text) {
    const std::string name = unicode_lower(name_text);
    CredentialTrail trail;
    trail.text_tail = joined_text(folder, name);
    keep_trail(trail.text_tail);
#ifdef _WIN32
    trail.acted_on_tail = folder.acted_on_tail + "/" + std::string(name_windows_acts_on(name));
    keep_trail(trail.acted_on_tail);
#endif
    return trail;
}

std::vector<std::filesystem::path> credential_places_below(const std::filesystem::path& home) {
    std::vector<std::filesystem::path> places;
    places.reserve(blocked_path_names.size() + blocked_path_fragments.size());
    for (const std::string_view name : blocked_path_names) places.push_back(home / path_from_utf8(name));
    for (const std::string_view fragment : blocked_path_fragments) places.push_back(home / path_from_utf8(fragment));
    return places;
}

bool touches_credential_material(const std::filesystem::path& path) {
    std::string text = unicode_lower(display_path(path));
    std::replace(text.begin(), text.end(), '\\', '/');
    if (has_blocked_fragment(text)) return true;
    const std::vector<std::string> names = lowered_names(path);
    if (std::any_of(names.begin(), names.end(), [](const std::string& name) { return is_blocked_name(name); }))
        return true;
#ifdef _WIN32
    std::string acted_on;
    for (const auto& name : names) {
        const std::string_view effective = name_windows_acts_on(name);
        if (is_blocked_name(effective)) return true;
        acted_on.push_back('/');
        acted_on.append(effective);
    }
    if (has_blocked_fragment(acted_on)) return true;
#endif
    return false;
}

}  // namespace quenro
