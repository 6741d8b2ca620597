#pragma once
// Which requests to the loopback listener may carry the sign-in's outcome.
// The service sends the browser back with a redirect, which the browser
// follows as a page load of its own. Any page open in a browser or in the
// app's window can reach the listener too (a fetch, an image, a frame), and
// must not be able to sign the app in to an account of its choosing.

#include <optional>
#include <string>
#include <string_view>

namespace quenro {

// The request head as read, from its request line up to the empty line (or
// whatever arrived before the connection ended).
struct SignInRequest {
    std::string_view line;     // the request line, its line break included
    std::string_view headers;  // the header lines after it
};

SignInRequest split_request_head(std::string_view head);

// Nullopt when the request is taken as the browser's return: a GET whose
// head, where it carries `Sec-Fetch-Mode` and `Sec-Fetch-Dest`, says
// `navigate` and `document`. Otherwise the whole HTTP response refusing it.
std::optional<std::string> refuse_sign_in_request(const SignInRequest& request);

}  // namespace quenro
