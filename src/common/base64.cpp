/*
 * Converts bytes to Base64 text and back using two lookup tables built at compile time. Encoding
 * takes three bytes at a time through the pair table, then writes a padded group for one or two
 * leftover bytes. Decoding runs complete groups through a fast loop and holds the final group
 * back, since only there may padding and unused bits occur. The first fault found ends decoding
 * with an error text, and the bytes decoded so far are dropped.
 */
#include "common/base64.hpp"

#include <array>
#include <cstdint>

namespace quenro {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Symbol values run from 0 to 63, so 0xFF can't be mistaken for one.
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// Two output characters per 12 input bits: one lookup per pair halves the
// work of the hot loop on multi-megabyte reads.
struct PairTable {
    std::array<std::uint16_t, 4096> pairs{};
    constexpr PairTable() {
        for (int i = 0; i < 4096; ++i) {
            const auto hi = static_cast<std::uint8_t>(kAlphabet[i >> 6]);
            // For index 1238 the high six bits give 19 ('T') and the low six give 22 ('W'), so the
            // entry is 0x5754.
            const auto lo = static_cast<std::uint8_t>(kAlphabet[i & 63]);
            // Stored in memory order: first character at the lower address.
            pairs[i] = static_cast<std::uint16_t>(hi | (lo << 8));
        }
    }
};
constexpr PairTable kPairs;

struct DecodeTable {
    std::array<std::uint8_t, 256> values{};
    constexpr DecodeTable() {
        // Every byte starts out invalid, '=' included, so padding inside an early group is refused
        // without a separate test.
        for (auto& v : values) v = kInvalid;
        for (int i = 0; i < 64; ++i) values[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
};
constexpr DecodeTable kDecode;

std::string invalid_symbol(std::size_t offset, unsigned char byte) {
    return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    const std::size_t full = bytes.size() / 3;
    const std::size_t rest = bytes.size() % 3;
    std::string out;
    // A leftover of one or two bytes still takes a full group of four: 4 bytes give (1 + 1) * 4 =
    // 8 characters.
    out.resize((full + (rest ? 1 : 0)) * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out.data();
    for (std::size_t i = 0; i < full; ++i, in += 3, o += 4) {
        // "Man" is 0x4D616E: the upper 12 bits, 0x4D6, look up "TW" and the lower 12, 0x16E, look
        // up "Fu".
        const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        const std::uint16_t a = kPairs.pairs[v >> 12];
        const std::uint16_t b = kPairs.pairs[v & 0xFFF];
        o[0] = static_cast<char>(a & 0xFF);
        o[1] = static_cast<char>(a >> 8);
        o[2] = static_cast<char>(b & 0xFF);
        o[3] = static_cast<char>(b >> 8);
    }
    // One byte fills two symbols, the second padded with zero bits: "M" becomes "TQ==".
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t{in[0]} << 16;
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kPad;
        o[3] = kPad;
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kPad;
    }
    return out;
}

Result<std::string> base64_decode(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    const std::size_t remainder = length % 4;

    // A lone stray character at the end (typically a line break) is named as
    // such rather than reported as a length fault.
    if (remainder == 1) {
        // This runs before the other characters are looked at, so "TWFu" plus a line feed gives
        // "Invalid symbol 10, offset 4." even if an earlier symbol is bad too.
        const unsigned char last = in[length - 1];
        if (last != kPad && kDecode.values[last] == kInvalid) return fail(invalid_symbol(length - 1, last));
    }

    // Every complete group but the last holds four symbols and no padding;
    // the last group (complete or not) is checked on its own below.
    std::size_t body = length - remainder;
    // Length 8 leaves body at 4 and a tail of 4; length 7 also gives body 4, with a tail of 3.
    if (remainder == 0 && body >= 4) body -= 4;

    std::string out;
    out.reserve(length / 4 * 3 + 3);
    for (std::size_t i = 0; i < body; i += 4) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint8_t d = kDecode.values[in[i + k]];
            if (d == kInvalid) return fail(invalid_symbol(i + k, in[i + k]));
            v = (v << 6) | d;
        }
        out.push_back(static_cast<char>(v >> 16));
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v));
    }

    std::uint8_t symbols[4] = {0, 0, 0, 0};
    std::size_t symbol_count = 0;
    std::size_t padding_count = 0;
    std::size_t first_padding = 0;
    unsigned char last_symbol = 0;
    for (std::size_t i = body; i < length; ++i) {
        const unsigned char b = in[i];
        const std::size_t index_in_group = i - body;
        if (b == kPad) {
            // Padding may only follow at least two symbols of the group.
            if (index_in_group < 2) return fail(invalid_symbol(i, b));
            if (padding_count == 0) first_padding = i;
            ++padding_count;
            continue;
        }
        // The blame goes to the first padding character, not to the symbol after it: "TW=u"
        // reports byte 61 at offset 2.
        if (padding_count > 0) return fail(invalid_symbol(first_padding, kPad));
        const std::uint8_t d = kDecode.values[b];
        if (d == kInvalid) return fail(invalid_symbol(i, b));
        last_symbol = b;
        symbols[symbol_count++] = d;
    }
    // A single symbol carries six bits, too few for a byte, so "TWFuT" fails with length 5. Empty
    // input is exempt and decodes to an empty string.
    if (length != 0 && symbol_count < 2) return fail("Invalid input length: " + std::to_string(body + symbol_count));
    // Missing padding is caught here: "TWE" has three symbols and no '=', and 3 % 4 is not 0.
    if ((padding_count + symbol_count) % 4 != 0) return fail("Invalid padding");

    const std::size_t tail_bytes = symbol_count * 6 / 8;
    // The symbols are packed against the top of the 32-bit word, so the first decoded byte is
    // always bits 24 to 31.
    const std::uint32_t v = (std::uint32_t{symbols[0]} << 26) | (std::uint32_t{symbols[1]} << 20) |
                            (std::uint32_t{symbols[2]} << 14) | (std::uint32_t{symbols[3]} << 8);
    const std::uint32_t unused_bits = tail_bytes == 0 ? ~0u : ~0u >> (tail_bytes * 8);
    // "TWE=" yields two bytes and leaves the low 16 bits zero. "TWF=" sets bit 14, which belongs
    // to no byte, so it is refused; otherwise two texts would decode to the same bytes.
    if ((v & unused_bits) != 0)
        return fail("Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                    std::to_string(body + symbol_count - 1) + ".");
    for (std::size_t k = 0; k < tail_bytes; ++k) out.push_back(static_cast<char>(v >> (24 - 8 * k)));
    return out;
}

}  // namespace quenro
