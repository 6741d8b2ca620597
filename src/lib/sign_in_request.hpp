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

// One fetch-metadata header as the request carried it.
struct FetchHeader {
    bool present = false;
    std::string value;    // its value, blanks trimmed
    bool usable = true;   // false when repeated with another value, or longer than any value taken
    bool says(std::string_view wanted) const { return present && usable && value == wanted; }
};

// What the listener keeps of a request head: the request line and the two
// headers that tell a browser's own page load from a page's request. All
// else (cookies above all) is read past and dropped.
struct SignInRequest {
    std::string line;         // the request line, its line break included
    FetchHeader fetch_mode;   // `Sec-Fetch-Mode`
    FetchHeader fetch_dest;   // `Sec-Fetch-Dest`
};

// Nullopt when the request is taken as the browser's return: one whose fetch
// metadata says `navigate` and `document`, of any method (a browser that
// follows a 307 or 308 after a form post sends the return as a POST), or a
// GET that carries none. Otherwise the whole HTTP response refusing it.
std::optional<std::string> refuse_sign_in_request(const SignInRequest& request);

}  // namespace quenro
