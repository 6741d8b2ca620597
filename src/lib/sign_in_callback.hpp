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
// A token that is empty or not valid UTF-8, or that holds a control
// character or one above U+00FF (neither travels in the request header that
// the page sends it in), is refused.
CallbackAnswer answer_sign_in_callback(std::string_view request_line);

// The whole HTTP response to a request that is no callback at all; the
// sign-in goes on waiting.
std::string sign_in_refusal_page(std::string_view status, std::string_view text);

// A query value decoded byte by byte ("+" a blank, "%XX" a byte, a stray "%"
// kept), then read as UTF-8 with U+FFFD for invalid sequences.
std::string decode_query_value(std::string_view value);

}  // namespace quenro
