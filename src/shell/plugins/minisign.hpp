#pragma once
// minisign signatures, checked the way minisign checks them: the key ids must
// agree, the signature covers the file ("Ed") or its BLAKE2b-512 digest
// ("ED"), and the global signature covers that signature followed by the
// trusted comment, so the comment cannot be swapped either.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quenro::minisign {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct Signature {
    bool prehashed = false;  // "ED": over BLAKE2b-512 of the file
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// A public key file: an optional "untrusted comment:" line, then the Base64
// of "Ed", the key id and the 32-byte key.
Result<PublicKey> parse_public_key(std::string_view file_text);

// A signature file: the untrusted comment, the signature line, the trusted
// comment and the global signature line.
Result<Signature> parse_signature(std::string_view file_text);

// Succeeds only when both signatures verify for `data` with `key`; the error
// says which check failed.
Result<void> verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

// The key id as minisign prints it (hexadecimal of the little-endian number).
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

}  // namespace quenro::minisign
