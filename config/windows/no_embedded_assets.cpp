// The windows build has no web view, so nothing could serve the front end's
// pages there: its program carries an empty asset table.
#include "embedded_assets.hpp"

namespace quenro {

shell::EmbeddedAssetTable embedded_asset_table() {
    shell::EmbeddedAssetTable table;
    table.find = [](std::string_view) -> const shell::EmbeddedAsset* { return nullptr; };
    return table;
}

}  // namespace quenro
