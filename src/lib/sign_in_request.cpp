#include "lib/sign_in_request.hpp"

#include "lib/sign_in_callback.hpp"

namespace quenro {

std::optional<std::string> refuse_sign_in_request(const SignInRequest& request) {
    const FetchHeader& mode = request.fetch_mode;
    const FetchHeader& dest = request.fetch_dest;
    if ((mode.present && !mode.says("navigate")) || (dest.present && !dest.says("document")))
        return sign_in_refusal_page("403 Forbidden",
                                    "The sign-in callback takes only the browser's own page load, "
                                    "not a request made by a page.");
    // Without fetch metadata nothing tells a page load from a form a page
    // sends, so only the plain page load is taken.
    const bool page_load = mode.says("navigate") && dest.says("document");
    if (!page_load && !request.line.starts_with("GET "))
        return sign_in_refusal_page("405 Method Not Allowed",
                                    "The sign-in callback takes only GET requests, or the browser's own page load.");
    return std::nullopt;
}

}  // namespace quenro
