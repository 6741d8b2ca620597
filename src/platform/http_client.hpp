#pragma once
// A small blocking HTTP client for posting JSON to the service (libcurl on
// linux, WinHTTP on windows). TLS servers are validated against the system's
// root authorities; redirects are not followed, so the authorization header
// never travels to another host.

#include <chrono>
#include <memory>
#include <string>

#include "common/result.hpp"

namespace quenro::platform {

class HttpClient {
public:
    // `timeout` bounds each request as a whole: from its start until the
    // answer's head has arrived.
    static Result<std::unique_ptr<HttpClient>> create(std::chrono::milliseconds timeout);

    virtual ~HttpClient() = default;

    // POSTs `body` as application/json with the header "authorization" set to
    // `authorization`, and answers the status code once the answer's head has
    // arrived; the answer's body is never read. One request at a time.
    virtual Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                                       const std::string& body) = 0;
};

}  // namespace quenro::platform
