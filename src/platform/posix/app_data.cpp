#include "platform/app_data.hpp"

#include <cstdlib>

namespace quenro::platform {

Result<std::filesystem::path> roaming_app_data_dir() {
    // XDG: an unset, empty or relative XDG_DATA_HOME falls back to ~/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return fail(
            "cannot resolve the application data folder: XDG_DATA_HOME is not an absolute path and HOME is unset or "
            "empty");
    return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace quenro::platform
