#pragma once
// The front end's build output, compiled in: each file as one Brotli stream,
// keyed by its URL path. The build step in config/ generates the data.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quenro::shell {

struct EmbeddedAsset {
    std::string_view key;  // "/index.html"
    std::span<const std::uint8_t> brotli;
};

struct PageScriptHashes {
    std::string_view page_key;
    std::span<const std::string_view> hashes;
};

struct EmbeddedAssetTable {
    std::span<const EmbeddedAsset> files;
    std::span<const std::string_view> script_hashes;  // "'sha256-...'" of every script file
    std::span<const PageScriptHashes> page_script_hashes;
    // Exact-key lookup; nullptr when absent. Generated with the data.
    const EmbeddedAsset* (*find)(std::string_view key) = nullptr;
};

}  // namespace quenro::shell
