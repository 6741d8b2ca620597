#include "lib/sign_in_callback.hpp"

#include "common/utf8.hpp"

namespace quenro {

namespace {

constexpr std::string_view kPageHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
constexpr std::string_view kSuccessBody =
    "<html><body style='font-family:system-ui;padding:40px;text-align:center'>"
    "<h1 style='color:#16a34a'>&#10003; Signed in to Quenro</h1>"
    "<p>You can close this window and return to the app.</p></body></html>";
constexpr std::string_view kFailureBodyStart =
    "<html><body style='font-family:system-ui;padding:40px;text-align:center'>"
    "<h1 style='color:#dc2626'>Authentication Failed</h1><p>";
constexpr std::string_view kFailureBodyEnd = "</p><p style='color:#666'>You can close this window.</p></body></html>";
constexpr std::string_view kRefusalBodyStart =
    "<html><body style='font-family:system-ui;padding:40px;text-align:center'>"
    "<h1 style='color:#dc2626'>Not a sign-in callback</h1><p>";
constexpr std::string_view kRefusalBodyEnd = "</p></body></html>";

// The service's error text is shown as text on the page, never as markup.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The query runs from after the first "?" to the first " HTTP" behind it, or
// to the end of the line.
std::optional<std::string_view> query_of(std::string_view line) {
    const auto question = line.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = line.substr(question + 1);
    if (const auto protocol = query.find(" HTTP"); protocol != std::string_view::npos) query = query.substr(0, protocol);
    return query;
}

// "+" a blank, "%XX" the byte it spells, a stray "%" kept.
std::string decode_query_bytes(std::string_view value) {
    std::string bytes;
    bytes.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            bytes.push_back(' ');
        } else if (c == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 && hex_digit(value[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2])));
            i += 2;
        } else {
            bytes.push_back(c);
        }
    }
    return bytes;
}

// C0 controls, DEL and the C1 controls.
bool holds_control_character(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8_at(text, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

// The page sends the token in a header, whose value the web engine takes
// only as bytes: characters up to U+00FF.
bool holds_character_above_latin1(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (decode_utf8_at(text, pos) > 0xFF) return true;
    return false;
}

// The reason a token is refused, or nullopt for a usable one.
std::optional<std::string_view> token_refusal(std::string_view token) {
    if (token.empty()) return "sign-in failed: the callback carried an empty token";
    if (!is_valid_utf8(token)) return "sign-in failed: the token in the callback is not valid UTF-8";
    if (holds_control_character(token)) return "sign-in failed: the token in the callback holds a control character";
    if (holds_character_above_latin1(token))
        return "sign-in failed: the token in the callback holds a character above U+00FF, "
               "which no request header can carry";
    return std::nullopt;
}

std::string failure_page(std::string_view text) {
    std::string page(kPageHead);
    page += kFailureBodyStart;
    page += html_escape(text);
    page += kFailureBodyEnd;
    return page;
}

}  // namespace

std::string decode_query_value(std::string_view value) { return utf8_lossy(decode_query_bytes(value)); }

std::string sign_in_refusal_page(std::string_view status, std::string_view text) {
    std::string page = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: text/html\r\n\r\n";
    page += kRefusalBodyStart;
    page += html_escape(text);
    page += kRefusalBodyEnd;
    return page;
}

CallbackAnswer answer_sign_in_callback(std::string_view request_line) {
    const auto query = query_of(request_line);
    if (!query) return {fail("invalid callback URL (no query)"), std::nullopt};

    std::optional<std::string> token;
    std::optional<std::string> error;
    std::string_view rest = *query;
    for (;;) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const auto equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (key == "token") token = decode_query_bytes(value);
        if (key == "error") error = decode_query_value(value);
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }

    if (error) {
        std::string page = failure_page(*error);
        return {fail(std::move(*error)), std::move(page)};
    }
    if (token) {
        if (const auto refusal = token_refusal(*token)) return {fail(std::string(*refusal)), failure_page(*refusal)};
        return {std::move(*token), std::string(kPageHead) + std::string(kSuccessBody)};
    }
    return {fail("no token in callback"), std::nullopt};
}

}  // namespace quenro
