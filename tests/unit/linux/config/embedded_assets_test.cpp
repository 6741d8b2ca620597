/*
 * Checks the asset table compiled into the program against the web build output on disk, found
 * through QUENRO_TEST_WEB_DIST. The tests walk that directory, derive the key or script hash each
 * file should have, and compare with what the table holds, so the directory must be the same build
 * that was embedded. Contents are compared after Brotli decoding, hashes after computing them anew
 * with libsodium.
 */
#include "embedded_assets.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <sodium.h>

namespace quenro {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes a whole stream; fails the test when it does not end cleanly.
std::string decode(std::span<const std::uint8_t> stream) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    std::string out;
    const std::uint8_t* next_in = stream.data();
    std::size_t avail_in = stream.size();
    BrotliDecoderResult result;
    // Each round offers an empty 64 KiB buffer and appends just the part that was filled. The
    // whole input is given at once, so a decoder asking for more input means a truncated stream:
    // the loop ends and the result check fails.
    do {
        std::uint8_t buffer[65536];
        std::uint8_t* next_out = buffer;
        std::size_t avail_out = sizeof buffer;
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - avail_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
    // Bytes left over would mean that something follows the end of the stream.
    EXPECT_EQ(avail_in, 0u);
    return out;
}

// Returns the form a Content-Security-Policy uses for a script source, single quotes included. 32
// digest bytes give 44 Base64 characters, so the text has 8 + 44 + 1 = 53, the size checked below.
std::string script_hash(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64) + "'";
}

const fs::path kDist = QUENRO_TEST_WEB_DIST;

TEST(EmbeddedAssets, EveryDistFileIsFoundAndDecodesByteForByte) {
    shell::EmbeddedAssetTable table = embedded_asset_table();
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(kDist)) {
        if (!entry.is_regular_file()) continue;
        // The key is the path below the build directory with forward slashes and a leading one:
        // `assets/app.js` becomes `/assets/app.js`.
        std::string key = "/" + entry.path().lexically_relative(kDist).generic_string();
        keys.insert(key);
        const shell::EmbeddedAsset* asset = table.find(key);
        ASSERT_NE(asset, nullptr) << key;
        EXPECT_EQ(asset->key, key);
        EXPECT_TRUE(decode(asset->brotli) == read_file(entry.path())) << key;
    }
    ASSERT_TRUE(keys.count("/index.html"));
    // Nothing beyond the build output, and the listing matches the lookup.
    ASSERT_EQ(table.files.size(), keys.size());
    for (const shell::EmbeddedAsset& asset : table.files) {
        EXPECT_TRUE(keys.count(std::string(asset.key))) << asset.key;
        // The lookup must return the very element of `files`, not an equal one. This also rules
        // out two entries with the same key, since a lookup can return just one of them.
        EXPECT_EQ(table.find(asset.key), &asset);
    }
}

TEST(EmbeddedAssets, LookupIsExact) {
    shell::EmbeddedAssetTable table = embedded_asset_table();
    for (const char* key : {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/index.html?v=1",
                            "/no/such/file.js"})
        EXPECT_EQ(table.find(key), nullptr) << key;
    // The explicit length keeps the NUL as a twelfth character, so a lookup that stopped at the
    // NUL would wrongly find the page.
    std::string with_nul("/index.html\0", 12);
    EXPECT_EQ(table.find(with_nul), nullptr);
}

TEST(EmbeddedAssets, ScriptHashesCoverEveryScriptMainScriptFirst) {
    shell::EmbeddedAssetTable table = embedded_asset_table();
    ASSERT_EQ(sodium_init() >= 0, true);
    std::set<std::string> expected;
    for (const auto& entry : fs::recursive_directory_iterator(kDist))
        if (entry.is_regular_file() && entry.path().extension() == ".js") expected.insert(script_hash(read_file(entry.path())));
    // Sets ignore order; the position of the main script is checked separately below.
    std::set<std::string> actual;
    for (std::string_view hash : table.script_hashes) {
        EXPECT_EQ(hash.size(), 53u) << hash;
        actual.insert(std::string(hash));
    }
    EXPECT_EQ(actual, expected);

    std::smatch main_script;
    // The match results point into `page`, which must stay alive and unchanged while they are
    // used.
    std::string page = read_file(kDist / "index.html");
    ASSERT_TRUE(std::regex_search(page, main_script, std::regex(R"re(<script[^>]*src="(/[^"]+\.js)")re")));
    ASSERT_FALSE(table.script_hashes.empty());
    // The leading slash is cut off because joining an absolute path to `kDist` would replace it.
    EXPECT_EQ(table.script_hashes[0], script_hash(read_file(kDist / main_script[1].str().substr(1))));

    EXPECT_TRUE(table.page_script_hashes.empty());
}

}  // namespace
}  // namespace quenro
