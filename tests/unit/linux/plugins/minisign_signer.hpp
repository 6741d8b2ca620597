/*
 * Generates a random Ed25519 key pair and writes the text files a minisign user would have: the
 * public key file and the signature file for given data. make_signing_key comes first, as it
 * initializes libsodium and supplies the key that the two file writers take. Both pack binary
 * fields into one string and encode it through to_base64.
 */
#pragma once
// Test keys and signatures in minisign's formats, made with libsodium, so the
// verifier is checked against files it did not make itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

namespace quenro::test {

struct SigningKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};  // seed + public key
};

inline std::string to_base64(const void* data, std::size_t size) {
    // The encoded length counts a terminating NUL, which libsodium writes, so the buffer needs
    // that extra byte until the resize below.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), static_cast<const unsigned char*>(data), size,
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

inline std::string to_base64(std::string_view text) { return to_base64(text.data(), text.size()); }

inline SigningKey make_signing_key() {
    if (sodium_init() < 0) std::abort();
    SigningKey key;
    randombytes_buf(key.key_id.data(), key.key_id.size());
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    return key;
}

// The encoded line holds 2 bytes of algorithm, 8 of key id and 32 of key: 42 bytes, or 56 Base64
// characters.
inline std::string public_key_file(const SigningKey& key) {
    std::string line = "Ed";
    line.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
    line.append(reinterpret_cast<const char*>(key.public_key.data()), key.public_key.size());
    return "untrusted comment: minisign public key\n" + to_base64(line) + "\n";
}

// `prehashed`: "ED", the signature over BLAKE2b-512 of the data; else legacy "Ed".
inline std::string signature_file(const SigningKey& key, std::string_view data, std::string_view trusted_comment,
                                  bool prehashed = true) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    const auto* message = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t message_size = data.size();
    // This choice and the tag written into `line` below must agree, since the tag tells the
    // verifier what was signed.
    if (prehashed) {
        crypto_generichash(digest.data(), digest.size(), message, message_size, nullptr, 0);
        message = digest.data();
        message_size = digest.size();
    }
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message, message_size, key.secret_key.data());

    // The second signature covers the 64 raw bytes of the first one followed by the comment text,
    // without its "trusted comment: " label. An edited comment therefore breaks this signature and
    // leaves the first one valid.
    std::string covered(reinterpret_cast<const char*>(signature.data()), signature.size());
    covered.append(trusted_comment);
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                         key.secret_key.data());

    std::string line = prehashed ? "ED" : "Ed";
    line.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
    line.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    // Four lines, counted from 0: comment, signature (2 + 8 + 64 = 74 bytes before encoding),
    // trusted comment, second signature. The trusted comment must not contain a line break, or the
    // lines after it would shift.
    return "untrusted comment: signature from minisign secret key\n" + to_base64(line) + "\ntrusted comment: " +
           std::string(trusted_comment) + "\n" + to_base64(global.data(), global.size()) + "\n";
}

}  // namespace quenro::test
