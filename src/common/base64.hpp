#pragma once
// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks).
// The decoder is strict: the last group must be padded exactly as the encoder
// pads it, no character outside the alphabet is accepted (line breaks
// included), and leftover bits of the last symbol must be zero.

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quenro {

std::string base64_encode(std::string_view bytes);

// The decoded bytes, or the fault: "Invalid symbol B, offset N.",
// "Invalid input length: N", "Invalid last symbol B, offset N." or
// "Invalid padding" (B is the byte's decimal value).
Result<std::string> base64_decode(std::string_view text);

}  // namespace quenro
