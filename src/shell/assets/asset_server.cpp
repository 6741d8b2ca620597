/*
 * Serves embedded, Brotli-compressed files by request path. serve_asset first maps the path to a
 * table entry, then decompresses that entry in full and takes the content type from the entry's
 * key. A path that matches nothing gets /index.html, so the lookup fails only when the table lacks
 * that page too. Decoding accepts exactly one complete stream and returns no partial output.
 */
#include "shell/assets/asset_server.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <utility>

namespace quenro::shell {

namespace {

const EmbeddedAsset* find_exact(const EmbeddedAssetTable& table, std::string_view key) {
    // A table with its own find function is answered by that alone; the linear scan serves tables
    // without one.
    if (table.find) return table.find(key);
    for (const auto& file : table.files)
        if (file.key == key) return &file;
    return nullptr;
}

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

const EmbeddedAsset* find_asset_for_path(const EmbeddedAssetTable& table, std::string_view request_path) {
    // The query and fragment are cut off first. For "/docs?x=1" the keys tried are "/docs",
    // "/docs.html", "/docs/index.html" and then "/index.html"; an exact match wins.
    std::string path(request_path.substr(0, request_path.find_first_of("?#")));
    if (path.empty()) path = "/";
    if (const auto* hit = find_exact(table, path)) return hit;
    if (const auto* hit = find_exact(table, path + ".html")) return hit;
    if (const auto* hit = find_exact(table, path + "/index.html")) return hit;
    return find_exact(table, "/index.html");
}

Result<ServedAsset> serve_asset(const EmbeddedAssetTable& table, std::string_view request_path) {
    const EmbeddedAsset* asset = find_asset_for_path(table, request_path);
    if (!asset) return fail("no asset for " + std::string(request_path) + " and no /index.html to fall back to");
    auto body = brotli_decode(asset->brotli);
    if (!body) return fail("asset " + std::string(asset->key) + ": " + body.error());
    // The type follows the key that matched, not the request: "/docs" answered by "/index.html" is
    // sent as text/html.
    return ServedAsset{std::string(asset->key), std::string(content_type_for(asset->key)), std::move(*body)};
}

Result<std::string> brotli_decode(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return fail("cannot create a Brotli decoder");

    std::string out;
    std::array<std::uint8_t, 64 * 1024> chunk;
    // These two sit outside the loop because the decoder advances them, and each round must resume
    // where the last one stopped reading.
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    for (;;) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out,
                                                    nullptr);
        // Output is collected before the status is looked at, since the call that finishes the
        // stream can also deliver its last bytes.
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        switch (status) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0) return fail("trailing bytes after the Brotli stream");
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // The first call was already offered the whole input, so a wish for more means the
                // stream is cut short.
                return fail("the Brotli stream ends early");
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return fail(std::string("Brotli decode failed: ") +
                            BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
        }
    }
}

std::string_view content_type_for(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html"},        {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},          {".json", "application/json"}, {".map", "application/json"},
        {".png", "image/png"},         {".ico", "image/x-icon"},      {".svg", "image/svg+xml"},
        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
        {".webp", "image/webp"},       {".woff2", "font/woff2"},      {".woff", "font/woff"},
        {".ttf", "font/ttf"},          {".wasm", "application/wasm"}, {".txt", "text/plain"},
        {".webmanifest", "application/manifest+json"},
    };
    auto slash = key.rfind('/');
    auto dot = key.rfind('.');
    // A dot counts only after the last slash: in "/v1.2/readme" the dot is at 3 and the slash at
    // 5, so there is no extension. In "/app.js.map" the last dot gives ".map". The match is
    // case-sensitive.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        auto extension = key.substr(dot);
        for (const auto& [suffix, type] : types)
            if (extension == suffix) return type;
    }
    return "application/octet-stream";
}

}  // namespace quenro::shell
