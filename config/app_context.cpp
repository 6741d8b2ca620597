#include "app_context.hpp"

#include "capabilities.hpp"
#include "default_window_icon.hpp"

#include <string>
#include <utility>

#ifndef QUENRO_SERVICE_URL
#error "QUENRO_SERVICE_URL (the built-in service address) must be set by the build"
#endif
#ifndef QUENRO_UPDATE_PUBKEY
#error "QUENRO_UPDATE_PUBKEY (Base64 of the update signing key's minisign.pub) must be set by the build"
#endif

namespace quenro {

shell::AppContext app_context(shell::EmbeddedAssetTable table) { return build_app_context(std::move(table)); }

shell::AppContext build_app_context(shell::EmbeddedAssetTable table) {
    shell::AppContext context;
    context.identity = {"Quenro", QUENRO_APP_VERSION, "dev.quenro.desktop"};  // from web/package.json

    shell::WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = "Quenro";
    main.width = 1000;
    main.height = 720;
    main.dark_theme = true;
    // Dropped files must reach the page's own drop zone as drag-and-drop events.
    main.drag_drop_enabled = false;
    context.windows.push_back(std::move(main));

    context.content_security_policy = false;

    // The service address and the signing key are build settings: local and
    // test builds point at the stand-in service, a release at the real one.
    context.updater.endpoints = {std::string(QUENRO_SERVICE_URL) + "/api/desktop/update/{{target}}/{{current_version}}"};
    context.updater.pubkey = QUENRO_UPDATE_PUBKEY;

    context.capabilities = main_window_capabilities();
    context.default_window_icon = default_window_icon();
    context.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                            "icons/icon.ico"};
    context.assets = std::move(table);
    return context;
}

}  // namespace quenro
