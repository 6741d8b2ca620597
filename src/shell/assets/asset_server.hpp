#pragma once
// How the app's own origin is answered from the embedded asset table: the
// lookup with its fallbacks, the Brotli decode and the content type. Kept
// apart from the web view so it can be tested without a window.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "shell/assets/asset_table.hpp"

namespace quenro::shell {

struct ServedAsset {
    std::string key;           // the table entry that answered
    std::string content_type;  // from the key's extension
    std::string body;          // the plain bytes, decoded afresh
};

// The entry for a request path: the path without query or fragment, else the
// path with ".html", else the path followed by "/index.html", else "/index.html".
// Null when none of them exists (a table without a page).
const EmbeddedAsset* find_asset_for_path(const EmbeddedAssetTable& table, std::string_view request_path);

// The whole answer for a request path; fails when nothing matches or the
// stream does not decode to its end.
Result<ServedAsset> serve_asset(const EmbeddedAssetTable& table, std::string_view request_path);

// One Brotli stream decoded in full into a new buffer.
Result<std::string> brotli_decode(std::span<const std::uint8_t> stream);

// The MIME type for a key, by its extension; unknown ones are octet streams.
std::string_view content_type_for(std::string_view key);

}  // namespace quenro::shell
