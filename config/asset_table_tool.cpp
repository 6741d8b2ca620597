// Build step: turns the front end's build output into the compiled-in asset
// table. Every file becomes one Brotli stream keyed by its URL path, every
// script gets its "'sha256-...'" source hash, and the keys are placed in a
// minimal perfect hash so a lookup costs one hash and one comparison.
//
// Usage: asset_table_tool DIST_DIR OUTPUT_CPP

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <brotli/encode.h>
#include <sodium.h>

#include "asset_key_hash.hpp"

namespace fs = std::filesystem;

namespace {

struct Asset {
    std::string key;
    std::string compressed;
    std::optional<std::string> script_hash;
};

struct Layout {
    std::uint64_t bucket_count = 1;
    std::vector<std::uint32_t> displacements;
    std::vector<std::uint32_t> slots;  // slot -> index into the sorted assets; kEmpty when free
};

constexpr std::uint32_t kEmpty = 0xffffffffu;

[[noreturn]] void die(const std::string& text) {
    std::fprintf(stderr, "asset_table_tool: %s\n", text.c_str());
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die("cannot read " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) die("cannot read " + path.string());
    return bytes;
}

std::string brotli(const std::string& bytes, const fs::path& path) {
    std::size_t capacity = BrotliEncoderMaxCompressedSize(bytes.size());
    if (capacity == 0) capacity = bytes.size() + 1024;
    std::string out(capacity, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        die("cannot compress " + path.string());
    out.resize(size);
    return out;
}

// The content-security-policy source form of a script: 'sha256-<Base64>'.
std::string script_hash(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64) + "'";
}

std::vector<Asset> collect(const fs::path& dist) {
    std::error_code error;
    if (!fs::is_directory(dist, error)) die(dist.string() + " is not a folder");
    std::vector<Asset> assets;
    for (fs::recursive_directory_iterator it(dist, error), end; it != end; it.increment(error)) {
        if (error) die("cannot walk " + dist.string() + ": " + error.message());
        if (!it->is_regular_file()) continue;
        std::string bytes = read_file(it->path());
        Asset asset;
        asset.key = "/" + it->path().lexically_relative(dist).generic_string();
        asset.compressed = brotli(bytes, it->path());
        if (it->path().extension() == ".js") asset.script_hash = script_hash(bytes);
        assets.push_back(std::move(asset));
    }
    if (error) die("cannot walk " + dist.string() + ": " + error.message());
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
    return assets;
}

// The script the page loads comes first among the hashes: the others are
// chunks it loads on demand, and their names may sort ahead of it.
std::string main_script_key(const fs::path& dist) {
    std::smatch match;
    std::string page = read_file(dist / "index.html");
    if (!std::regex_search(page, match, std::regex(R"re(<script[^>]*src="(/[^"]+\.js)")re"))) return {};
    return match[1].str();
}

// Hash and displace: the fullest buckets pick their displacement first, while
// most slots are still free. Small tables always settle with one slot per key;
// the wider tables are only a safety net.
std::optional<Layout> try_layout(const std::vector<std::uint64_t>& hashes, std::uint64_t slot_count) {
    Layout layout;
    layout.bucket_count = std::max<std::uint64_t>(1, (hashes.size() + 1) / 2);
    layout.displacements.assign(layout.bucket_count, 0);
    layout.slots.assign(slot_count, kEmpty);

    std::vector<std::vector<std::uint32_t>> buckets(layout.bucket_count);
    for (std::uint32_t i = 0; i < hashes.size(); ++i)
        buckets[quenro::asset_key_hash::bucket(hashes[i], layout.bucket_count)].push_back(i);
    std::vector<std::uint32_t> order(layout.bucket_count);
    for (std::uint32_t b = 0; b < order.size(); ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return buckets[a].size() > buckets[b].size(); });

    for (std::uint32_t b : order) {
        if (buckets[b].empty()) break;
        bool placed = false;
        for (std::uint32_t d = 0; d < (1u << 16) && !placed; ++d) {
            std::vector<std::uint64_t> taken;
            for (std::uint32_t i : buckets[b]) {
                std::uint64_t s = quenro::asset_key_hash::slot(hashes[i], d, slot_count);
                if (layout.slots[s] != kEmpty || std::find(taken.begin(), taken.end(), s) != taken.end()) break;
                taken.push_back(s);
            }
            if (taken.size() != buckets[b].size()) continue;
            for (std::size_t k = 0; k < taken.size(); ++k) layout.slots[taken[k]] = buckets[b][k];
            layout.displacements[b] = d;
            placed = true;
        }
        if (!placed) return std::nullopt;
    }
    return layout;
}

Layout perfect_hash(const std::vector<Asset>& assets) {
    std::vector<std::uint64_t> hashes;
    for (const Asset& asset : assets) hashes.push_back(quenro::asset_key_hash::of_key(asset.key));
    std::uint64_t slot_count = std::max<std::uint64_t>(1, hashes.size());
    for (;;) {
        if (auto layout = try_layout(hashes, slot_count)) return *layout;
        slot_count += slot_count / 4 + 1;
    }
}

// A C++ string literal; octal escapes cannot swallow the characters after them.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

std::string view(const std::string& text) {
    return "std::string_view(" + literal(text) + ", " + std::to_string(text.size()) + ")";
}

template <class Numbers>
void write_numbers(std::ostream& out, const Numbers& numbers, const char* suffix = "") {
    std::size_t column = 0;
    for (auto n : numbers) {
        out << +n << suffix << ',';
        if (++column % 24 == 0) out << '\n';
    }
}

std::string generate(const std::vector<Asset>& assets, const Layout& layout, const std::string& main_script) {
    std::ostringstream out;
    out << "// Generated by asset_table_tool from the front end's build output. Do not edit.\n"
           "#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
           "#include \"asset_key_hash.hpp\"\n#include \"embedded_assets.hpp\"\n\n"
           "namespace quenro {\nnamespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out << "// " << assets[i].key << "\nconstexpr std::uint8_t content_" << i << "[] = {\n";
        write_numbers(out, std::vector<unsigned char>(assets[i].compressed.begin(), assets[i].compressed.end()));
        out << "};\n\n";
    }
    out << "constexpr shell::EmbeddedAsset files[] = {\n";
    for (std::size_t i = 0; i < assets.size(); ++i)
        out << "    {" << view(assets[i].key) << ", content_" << i << "},\n";
    if (assets.empty()) out << "    {},\n";
    out << "};\nconstexpr std::size_t file_count = " << assets.size() << ";\n\n";

    out << "constexpr std::string_view script_hashes[] = {\n";
    std::size_t scripts = 0;
    for (bool main_pass : {true, false}) {
        for (const Asset& asset : assets) {
            if (!asset.script_hash || (asset.key == main_script) != main_pass) continue;
            out << "    " << view(*asset.script_hash) << ",\n";
            ++scripts;
        }
    }
    if (scripts == 0) out << "    {},\n";
    out << "};\nconstexpr std::size_t script_count = " << scripts << ";\n\n";

    out << "constexpr std::uint64_t bucket_count = " << layout.bucket_count << ";\n"
        << "constexpr std::uint32_t displacements[] = {\n";
    write_numbers(out, layout.displacements, "u");
    out << "\n};\nconstexpr std::uint32_t slots[] = {\n";
    write_numbers(out, layout.slots, "u");
    out << "\n};\nconstexpr std::uint64_t slot_count = " << layout.slots.size() << ";\n\n";

    out << "const shell::EmbeddedAsset* find(std::string_view key) {\n"
           "    if (file_count == 0) return nullptr;\n"
           "    std::uint64_t hash = asset_key_hash::of_key(key);\n"
           "    std::uint64_t displacement = displacements[asset_key_hash::bucket(hash, bucket_count)];\n"
           "    std::uint32_t index = slots[asset_key_hash::slot(hash, displacement, slot_count)];\n"
           "    if (index >= file_count || files[index].key != key) return nullptr;\n"
           "    return &files[index];\n"
           "}\n\n"
           "}  // namespace\n\n"
           "shell::EmbeddedAssetTable embedded_asset_table() {\n"
           "    return shell::EmbeddedAssetTable{\n"
           "        std::span<const shell::EmbeddedAsset>(files, file_count),\n"
           "        std::span<const std::string_view>(script_hashes, script_count),\n"
           "        // No page of this front end carries an inline script.\n"
           "        std::span<const shell::PageScriptHashes>{},\n"
           "        &find,\n"
           "    };\n"
           "}\n\n"
           "}  // namespace quenro\n";
    return out.str();
}

// Written beside the target and renamed over it, so an interrupted build
// never leaves a half table that looks up to date.
void write_output(const fs::path& output, const std::string& text) {
    fs::path partial = output;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) die("cannot write " + partial.string());
        out << text;
        out.flush();
        if (!out) die("cannot write " + partial.string());
    }
    std::error_code error;
    fs::rename(partial, output, error);
    if (error) die("cannot write " + output.string() + ": " + error.message());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) die("usage: asset_table_tool DIST_DIR OUTPUT_CPP");
    if (sodium_init() < 0) die("libsodium failed to start");
    std::vector<Asset> assets = collect(argv[1]);
    write_output(argv[2], generate(assets, perfect_hash(assets), main_script_key(argv[1])));
    return 0;
}
