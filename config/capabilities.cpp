/*
 * Builds the capability set for the window labelled "main" from two compile-time lists: the
 * plug-in commands its pages may call and the address patterns for the opener. Both lists are
 * constexpr data private to this file, and main_window_capabilities copies them entry by entry
 * into a new shell::CapabilitySet on each call. Nothing here checks a command at run time; the set
 * is plain data for its receiver. Granting or withdrawing a permission therefore means editing a
 * list, not the function.
 */
#include "capabilities.hpp"

#include <array>
#include <string_view>

namespace quenro {
namespace {

// The shell's default permission sets for its core functions, the opener and
// the updater, resolved into the commands they allow. Everything else
// (setting a window's title, for one) is refused by the shell.
constexpr std::array<std::string_view, 94> kAllowedCommands = {
    // app functions
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|identifier",
    "plugin:app|bundle_type",
    "plugin:app|shell_version",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    // events
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // images
    "plugin:image|new",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|rgba",
    "plugin:image|size",
    // menus
    "plugin:menu|new",
    "plugin:menu|create_default",
    "plugin:menu|append",
    "plugin:menu|prepend",
    "plugin:menu|insert",
    "plugin:menu|get",
    "plugin:menu|items",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|text",
    "plugin:menu|set_text",
    "plugin:menu|is_enabled",
    "plugin:menu|set_enabled",
    "plugin:menu|is_checked",
    "plugin:menu|set_checked",
    "plugin:menu|set_icon",
    "plugin:menu|set_accelerator",
    "plugin:menu|popup",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    // paths
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|new",
    "plugin:tray|get_by_id",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:tray|set_temp_dir_path",
    // web views
    "plugin:webview|get_all_webviews",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:webview|internal_toggle_devtools",
    // windows: state reads only, plus the shell's own maximise toggle
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|outer_position",
    "plugin:window|inner_size",
    "plugin:window|outer_size",
    "plugin:window|current_monitor",
    "plugin:window|primary_monitor",
    "plugin:window|monitor_from_point",
    "plugin:window|available_monitors",
    "plugin:window|cursor_position",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|internal_toggle_maximize",
    // opener
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    // updater
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
};

constexpr std::array<std::string_view, 4> kOpenerScope = {"mailto:*", "tel:*", "http://*", "https://*"};

}  // namespace

// Every call starts from a default-constructed set and returns it by value, so a caller may change
// its copy without affecting later calls. Fields not assigned here keep the defaults of
// shell::CapabilitySet.
shell::CapabilitySet main_window_capabilities() {
    shell::CapabilitySet set;
    set.window_label_pattern = "main";
    // The whole array is copied, so its declared size must match the number of entries. One entry
    // too many fails to compile, but one too few compiles and leaves an empty string at the end,
    // which would be copied into the set as a command.
    set.allowed_commands.assign(kAllowedCommands.begin(), kAllowedCommands.end());
    set.opener_scope.assign(kOpenerScope.begin(), kOpenerScope.end());
    return set;
}

}  // namespace quenro
