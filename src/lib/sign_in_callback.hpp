#pragma once
// What the browser's return to the loopback listener means: the request line
// is read for a `token` or an `error` in its query, and answered with one of
// two small pages, or with none when the line carries neither.

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quenro {

struct CallbackAnswer {
    Result<std::string> outcome;      // the token, or the error text
    std::optional<std::string> page;  // the whole HTTP response, when one is due
};

// `request_line` is the first line of the request as read (line break included).
CallbackAnswer answer_sign_in_callback(std::string_view request_line);

// A query value decoded byte by byte ("+" a blank, "%XX" a byte, a stray "%"
// kept), then read as UTF-8 with U+FFFD for invalid sequences.
std::string decode_query_value(std::string_view value);

}  // namespace quenro
