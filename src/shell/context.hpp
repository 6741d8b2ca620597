#pragma once
// The application context: everything the shell needs to know about this app,
// compiled in and handed over once at start. Plain data; config/ fills it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_table.hpp"

namespace quenro::shell {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    double width = 800;
    double height = 600;
    bool dark_theme = false;
    // Off: files dropped on the window reach the page as ordinary drag-and-drop events.
    bool drag_drop_enabled = true;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;  // templates with {{target}} and {{current_version}}
    std::string pubkey;                  // Base64 of a minisign public key file
};

// One resolved capability: which plug-in commands which windows may call, and
// only from the app's own pages (no remote address is ever granted).
struct CapabilitySet {
    std::string window_label_pattern;
    std::vector<std::string> allowed_commands;  // e.g. "plugin:opener|open_url"
    std::vector<std::string> opener_scope;      // address patterns, "*" as wildcard
};

struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;  // rows from the top
};

struct AppContext {
    Identity identity;
    std::vector<WindowConfig> windows;
    bool content_security_policy = false;
    UpdaterSettings updater;
    CapabilitySet capabilities;
    WindowIcon default_window_icon;
    std::vector<std::string> bundle_icons;
    EmbeddedAssetTable assets;
};

}  // namespace quenro::shell
