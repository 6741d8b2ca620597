#include "lib/sign_in_request.hpp"

#include "lib/sign_in_callback.hpp"

namespace quenro {

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// False when a header line named `name` carries another value than `wanted`.
bool header_allows(std::string_view headers, std::string_view name, std::string_view wanted) {
    while (!headers.empty()) {
        const auto end = headers.find('\n');
        const std::string_view line = headers.substr(0, end);
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (equals_ignoring_ascii_case(trim_blanks(line.substr(0, colon)), name) &&
            trim_blanks(line.substr(colon + 1)) != wanted)
            return false;
    }
    return true;
}

}  // namespace

SignInRequest split_request_head(std::string_view head) {
    const auto line_end = head.find('\n');
    if (line_end == std::string_view::npos) return {head, {}};
    return {head.substr(0, line_end + 1), head.substr(line_end + 1)};
}

std::optional<std::string> refuse_sign_in_request(const SignInRequest& request) {
    if (!request.line.starts_with("GET "))
        return sign_in_refusal_page("405 Method Not Allowed", "The sign-in callback takes only GET requests.");
    if (!header_allows(request.headers, "sec-fetch-mode", "navigate") ||
        !header_allows(request.headers, "sec-fetch-dest", "document"))
        return sign_in_refusal_page("403 Forbidden",
                                    "The sign-in callback takes only the browser's own page load, "
                                    "not a request made by a page.");
    return std::nullopt;
}

}  // namespace quenro
