#pragma once
// A small blocking HTTP client for posting JSON to the service (libcurl on
// linux, WinHTTP on windows). TLS servers are validated against the system's
// root authorities; redirects are not followed, so the authorization header
// never travels to another host.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quenro::platform {

// A header value may hold a tab and any byte from the blank up, except DEL;
// a line break in it would end the header and let the value add others.
// Refused values are not sent at all, and the value is not quoted in the text.
inline Result<void> check_header_value(std::string_view name, std::string_view value) {
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return fail("the " + std::string(name) + " header's value holds a control character");
    }
    return {};
}

class HttpClient {
public:
    // `timeout` bounds each request as a whole: from its start until the
    // answer's head has arrived.
    static Result<std::unique_ptr<HttpClient>> create(std::chrono::milliseconds timeout);

    virtual ~HttpClient() = default;

    // POSTs `body` as application/json with the header "authorization" set to
    // `authorization`, and answers the status code once the answer's head has
    // arrived; the answer's body is never read. One request at a time. An
    // `authorization` that check_header_value refuses fails without a request.
    virtual Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                                       const std::string& body) = 0;
};

}  // namespace quenro::platform
