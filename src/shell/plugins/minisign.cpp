/*
 * Parses minisign public keys and signature files, and checks data against them with libsodium.
 * Both parsers split the text into lines, decode Base64 and check the exact length before cutting
 * out fixed byte ranges. verify then compares key ids, checks the signature over the data or its
 * hash, and last checks the second signature, which covers the trusted comment. parse_signature
 * fills in that comment unchecked, so callers may rely on it only after verify succeeds.
 */
#include "shell/plugins/minisign.hpp"

#include "common/base64.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <sodium.h>

namespace quenro::minisign {
namespace {

// Lines without their "\n" (and a "\r" before it, for files edited on windows).
std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into text and are valid only as long as it is. "a\r\nb\n" gives "a" and "b":
    // a final newline adds no empty line, while a blank line in between is kept.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
    auto decoded = base64_decode(text);
    if (!decoded) return std::nullopt;
    return std::vector<std::uint8_t>(decoded->begin(), decoded->end());
}

// bytes must hold at least offset + N entries; the callers' length checks ensure this.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::copy(bytes.begin() + offset, bytes.begin() + offset + N, out.begin());
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

Result<PublicKey> parse_public_key(std::string_view file_text) {
    std::vector<std::string_view> lines = split_lines(file_text);
    // The comment line is optional, so a bare key line works too. Empty text gives no lines and
    // fails the next check.
    std::size_t at = !lines.empty() && starts_with(lines[0], kUntrusted) ? 1 : 0;
    if (lines.size() <= at) return fail("the public key has no key line");
    auto bytes = base64(lines[at]);
    // The 42 bytes are 2 for the algorithm, 8 for the key id (from offset 2) and 32 for the key
    // (from offset 10).
    if (!bytes || bytes->size() != 42) return fail("the public key line is not Base64 of 42 bytes");
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return fail("the public key is not an Ed25519 minisign key");
    PublicKey key;
    copy_into(key.key_id, *bytes, 2);
    copy_into(key.key, *bytes, 10);
    return key;
}

Result<Signature> parse_signature(std::string_view file_text) {
    std::vector<std::string_view> lines = split_lines(file_text);
    if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
        return fail("the signature is not a minisign signature file");
    auto signature_bytes = base64(lines[1]);
    // Laid out like the key, but with a 64-byte signature from offset 10: 2 + 8 + 64 = 74.
    if (!signature_bytes || signature_bytes->size() != 74) return fail("the signature line is not Base64 of 74 bytes");
    Signature signature;
    std::string_view algorithm(reinterpret_cast<const char*>(signature_bytes->data()), 2);
    // "ED" signs a hash of the file, which verify has to compute first; "Ed" signs the file's
    // bytes directly.
    if (algorithm == "ED") {
        signature.prehashed = true;
    } else if (algorithm != "Ed") {
        return fail("unknown signature algorithm");
    }
    copy_into(signature.key_id, *signature_bytes, 2);
    copy_into(signature.signature, *signature_bytes, 10);
    // The prefix is dropped because the global signature covers only the text after it.
    signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    auto global = base64(lines[3]);
    if (!global || global->size() != 64) return fail("the global signature line is not Base64 of 64 bytes");
    copy_into(signature.global_signature, *global, 0);
    return signature;
}

Result<void> verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
    // A repeated call returns 1, not an error, so every verification can call this.
    if (sodium_init() < 0) return fail("the signature library failed to start");
    // Matching ids prove nothing by themselves; this check only gives a clearer error than a
    // failed signature would.
    if (signature.key_id != key.key_id)
        return fail("the signature was made with key " + key_id_text(signature.key_id) + ", not with the trusted key " +
                    key_id_text(key.key_id));

    // Declared outside the branch because message may point into it until the signature check is
    // done.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    std::span<const std::uint8_t> message = data;
    if (signature.prehashed) {
        crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
        message = digest;
    }
    if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(), key.key.data()) != 0)
        return fail("the signature does not match the file");

    // The global signature covers the 64 signature bytes followed by the comment, so a 20-byte
    // comment makes 84 bytes. This ties the comment to this one signature, and a comment taken
    // from another file fails.
    std::vector<std::uint8_t> covered(signature.signature.begin(), signature.signature.end());
    covered.insert(covered.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), covered.data(), covered.size(),
                                    key.key.data()) != 0)
        return fail("the trusted comment does not match its signature");
    return {};
}

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
    std::string text;
    // Prints the last byte first, so bytes 01 to 08 read "0807060504030201". The test comes before
    // the decrement, so the unsigned index runs from 7 to 0 without wrapping inside the loop.
    for (std::size_t i = key_id.size(); i-- > 0;) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", key_id[i]);
        text += hex;
    }
    return text;
}

}  // namespace quenro::minisign
