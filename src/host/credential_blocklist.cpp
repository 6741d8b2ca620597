#include "host/credential_blocklist.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

bool has_blocked_fragment(const std::filesystem::path& path) {
    std::string text = unicode_lower(display_path(path));
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::any_of(blocked_path_fragments.begin(), blocked_path_fragments.end(),
                       [&](std::string_view fragment) { return text.find(fragment) != std::string::npos; });
}

bool has_blocked_name(const std::filesystem::path& path) {
    // The drive or share and the root come first in the iteration; they are
    // not names.
    std::size_t prefix = (path.has_root_name() ? 1 : 0) + (path.has_root_directory() ? 1 : 0);
    for (const auto& component : path) {
        if (prefix > 0) {
            --prefix;
            continue;
        }
        if (component == "." || component == ".." || component.empty()) continue;
        const std::string name = unicode_lower(display_path(component));
        if (std::find(blocked_path_names.begin(), blocked_path_names.end(), name) != blocked_path_names.end())
            return true;
    }
    return false;
}

}  // namespace

bool touches_credential_material(const std::filesystem::path& path) {
    return has_blocked_fragment(path) || has_blocked_name(path);
}

}  // namespace quenro
