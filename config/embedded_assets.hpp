#pragma once
// The compiled-in asset table of the front end; its definition is generated
// at build time from the front end's build output.

#include "shell/assets/asset_table.hpp"

namespace quenro {

shell::EmbeddedAssetTable embedded_asset_table();

}  // namespace quenro
