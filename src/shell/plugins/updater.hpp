#pragma once
// The updater plug-in: asks the configured endpoint for a newer version,
// downloads its package, verifies the package's minisign signature against
// the configured public key and only then starts it as the installer and ends
// the program.

#include <filesystem>
#include <functional>
#include <string>

#include "shell/plugin.hpp"

namespace quenro {

struct UpdaterOptions {
    std::string target = "linux";  // fills {{target}}
    // Where the verified installer is written (in a private folder of its own).
    std::filesystem::path installer_parent = std::filesystem::temp_directory_path();
    // Runs once the installer has started; the program's end by default.
    std::function<void()> installer_started;
};

shell::Plugin make_updater_plugin();
shell::Plugin make_updater_plugin(UpdaterOptions options);

// True when `candidate` is a newer semantic version than `current`; false
// also when either cannot be read as one.
bool is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace quenro
