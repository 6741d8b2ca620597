#pragma once
// The program's one HTTP client (libcurl on linux, WinHTTP on windows): JSON
// posts to the service and bounded downloads. TLS servers are validated
// against the system's root authorities.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

struct HttpGetLimits {
    std::chrono::seconds whole_request{0};  // 0: no limit on the whole request
    std::chrono::seconds stall{60};         // give up when nothing arrives for this long
    std::size_t max_body = 0;
};

struct HttpGetAnswer {
    long status = 0;
    std::string body;
};

struct HttpGetProgress {
    // Called once, before the first chunk of a 2xx answer, with its announced length.
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::size_t chunk_length)> chunk;
};

// The text of a refused answer that outgrows HttpGetLimits::max_body.
inline std::string answer_too_large_text(std::size_t max_body) {
    return "the answer is larger than " + std::to_string(max_body) + " bytes";
}

// One request at a time on a client.
class HttpClient {
public:
    // `post_timeout` bounds each post_json as a whole: from its start until
    // the answer's head has arrived.
    static Result<std::unique_ptr<HttpClient>> create(std::chrono::milliseconds post_timeout);

    virtual ~HttpClient() = default;

    // POSTs `body` as application/json with the header "authorization" set to
    // `authorization`, and answers the status code once the answer's head has
    // arrived; the answer's body is never read. Redirects are not followed, so
    // the authorization header never travels to another host. An
    // `authorization` that check_header_value refuses fails without a request.
    virtual Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                                       const std::string& body) = 0;

    // GETs `url` following up to five redirects, http and https only, and
    // hands the body to `progress` in chunks as it arrives. The error is the
    // transport's own description (or the size bound's); any status is an answer.
    virtual Result<HttpGetAnswer> get(const std::string& url, const HttpGetLimits& limits,
                                      const HttpGetProgress& progress = {}) = 0;
};

}  // namespace quenro::platform
