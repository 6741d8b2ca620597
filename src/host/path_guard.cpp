#include "host/path_guard.hpp"

#include <optional>

#include "common/display_path.hpp"
#include "common/unicode_trim.hpp"
#include "host/credential_blocklist.hpp"
#include "host/file_entry.hpp"
#include "platform/home.hpp"
#include "platform/path_resolution.hpp"

namespace quenro {

namespace {

namespace fs = std::filesystem;

// The path a "~" form names; nullopt for every other text.
Result<std::optional<fs::path>> expand_home_form(std::string_view text) {
    const bool lone = text == "~";
    const bool prefixed = text.size() >= 2 && text[0] == '~' && (text[1] == '/' || text[1] == '\\');
    if (!lone && !prefixed) return std::optional<fs::path>();
    const auto home = platform::home_directory();
    if (!home) return fail("cannot resolve the home directory");
    const std::string_view rest = lone ? std::string_view() : text.substr(2);
    if (rest.empty()) return std::optional<fs::path>(*home);
    return std::optional<fs::path>(platform::join_path(*home, path_from_utf8(rest)));
}

Result<fs::path> resolve_through_existing_ancestor(const fs::path& requested) {
    auto resolved = platform::resolve_through_existing_ancestor(requested);
    if (!resolved) return fail("cannot resolve path: " + display_path(requested));
    return std::move(*resolved);
}

// The form of a root that resolved paths are compared with: the root resolved
// the way they are, so that every spelling of the home (another letter case,
// the device prefix, "." or "..", a link or junction to where the profile
// really lies) contains what lies in it. A share home then contains what lies
// on its share, and a drive-letter home a network path only when the home
// itself resolves onto that share. A root that does not resolve at all is
// compared as typed.
fs::path root_for_comparison(const fs::path& root) {
    auto resolved = resolve_through_existing_ancestor(root);
    return resolved ? std::move(*resolved) : root;
}

}  // namespace

std::string credential_refusal(const fs::path& path) {
    return "access to credential and key material is blocked on this machine: " + display_path(path);
}

std::vector<std::string> paths_to_strings(const std::vector<fs::path>& roots) {
    std::vector<std::string> texts;
    texts.reserve(roots.size());
    for (const auto& root : roots) texts.push_back(display_path(root));
    return texts;
}

Result<fs::path> resolve_guarded_path(std::string_view path_text) {
    // The system takes a path up to its first NUL, so everything after it
    // would escape the checks below while the tool acts on the shorter path.
    if (path_text.find('\0') != std::string_view::npos) return fail("path holds a NUL character");
    const std::string_view text = trim_unicode_whitespace(path_text);
    if (text.empty()) return fail("path is required");

    auto home_form = expand_home_form(text);
    if (!home_form) return std::move(home_form).take_error();
    fs::path requested = home_form->has_value() ? std::move(**home_form) : path_from_utf8(text);

    if (!platform::is_absolute_path(requested)) {
        const auto home = platform::home_directory();
        if (!home) return fail("no working directory to resolve a relative path against");
        requested = platform::join_path(*home, requested);
    }

    auto resolved = resolve_through_existing_ancestor(requested);
    if (!resolved) return resolved;

    const auto home = platform::home_directory();
    if (!home) return fail("no accessible directory is configured on this machine");
    const std::vector<fs::path> roots = {*home};
    bool inside = false;
    for (const auto& root : roots) {
        inside = inside || platform::path_is_within(*resolved, root_for_comparison(root));
    }
    if (!inside) {
        std::string listed;
        for (const auto& root_text : paths_to_strings(roots)) {
            if (!listed.empty()) listed += ", ";
            listed += root_text;
        }
        return fail("path is outside the accessible area (" + listed + "): " + display_path(*resolved));
    }

    if (touches_credential_material(*resolved)) return fail(credential_refusal(*resolved));
    return resolved;
}

}  // namespace quenro
