#pragma once
// The updater's HTTP client: one GET with bounded time and size, the body
// handed over in chunks as it arrives.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace quenro::shell {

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

// Follows up to five redirects, http and https only. The error is the
// transport's own description (or the size limit); any status is an answer.
Result<HttpGetAnswer> http_get(const std::string& url, const HttpGetLimits& limits, const HttpGetProgress& progress = {});

}  // namespace quenro::shell
