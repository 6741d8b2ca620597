#pragma once
// The application context as compiled-in data: identity, the window, the
// updater's settings, the capability set, the icons and the asset table.
// Nothing of it is read at run time.

#include "embedded_assets.hpp"
#include "shell/context.hpp"

namespace quenro {

// Called once, on the start routine's context thread.
shell::AppContext app_context(shell::EmbeddedAssetTable table);

shell::AppContext build_app_context(shell::EmbeddedAssetTable table);

}  // namespace quenro
