#pragma once
// The hash behind the asset table's exact-key lookup. The build tool places
// every key with it and the generated lookup recomputes it, so both sides must
// share this one definition.

#include <cstdint>
#include <string_view>

namespace quenro::asset_key_hash {

// FNV-1a, 64 bits: the one pass over the key's bytes per lookup.
constexpr std::uint64_t of_key(std::string_view key) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Which displacement bucket a key falls into.
constexpr std::uint64_t bucket(std::uint64_t key_hash, std::uint64_t bucket_count) {
    return key_hash % bucket_count;
}

// The slot of a key once its bucket's displacement is known: the key hash
// mixed with the displacement (the splitmix64 finaliser), so trying another
// displacement scatters the bucket's keys afresh.
constexpr std::uint64_t slot(std::uint64_t key_hash, std::uint64_t displacement, std::uint64_t slot_count) {
    std::uint64_t z = key_hash ^ (displacement * 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return z % slot_count;
}

}  // namespace quenro::asset_key_hash
