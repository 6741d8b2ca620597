/*
 * Builds the body of a heartbeat from the output of two helper programs and lays the configured
 * fields over it. A program that cannot be run does not stop the heartbeat: the name becomes empty
 * or the uptime 0. Nothing is kept between calls, so each body runs both programs again. The
 * status text at the end serves the loop's log lines.
 */
#include "control/channel/heartbeat.hpp"

#include <charconv>

#include "common/unicode_trim.hpp"
#include "platform/run_and_capture.hpp"

namespace quenro {
namespace {

// The boot-time output looks like "{ sec = 1000, usec = 5 }". The marker also matches inside "usec
// =", so the first match is the one that counts.
constexpr std::string_view boot_time_marker = "sec =";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// A clock set before 1970 gives none, because a negative count cast to unsigned would turn into a
// huge number: -1 would become 18446744073709551615.
std::optional<std::uint64_t> now_unix_seconds() {
    auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    if (since_epoch < 0) return std::nullopt;
    return static_cast<std::uint64_t>(since_epoch);
}

std::string host_name(const CommandLine& command) {
    auto run = platform::run_and_capture(command.program, command.arguments);
    if (!run) return {};
    // The runner hands back invalid bytes as U+FFFD; a name holding one was
    // not valid UTF-8, and the service gets no name rather than a mangled one.
    if (run->stdout_text.find(replacement_character) != std::string::npos) return {};
    // Trimming drops the line break the command prints after the name.
    return std::string(trim_unicode_whitespace(run->stdout_text));
}

std::uint64_t uptime(const CommandLine& command) {
    auto run = platform::run_and_capture(command.program, command.arguments);
    if (!run) return 0;
    return uptime_from_boot_time_output(run->stdout_text, now_unix_seconds());
}

}  // namespace

// Returns a view into text, so it is valid only as long as text is. "12ab" gives "12"; "-5" gives
// nothing, as a sign is not a digit.
std::string_view leading_digits(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return text.substr(0, end);
}

// With the output "{ sec = 1000, usec = 5 }" and a clock at 1600, the piece after the first marker
// is cut at the second one to " 1000, u", trimming and taking the digits leaves "1000", and the
// answer is 600.
std::uint64_t uptime_from_boot_time_output(std::string_view output, std::optional<std::uint64_t> now_unix) {
    auto marker = output.find(boot_time_marker);
    if (marker == std::string_view::npos) return 0;
    std::string_view piece = output.substr(marker + boot_time_marker.size());
    // Without a second marker, find gives npos and the whole rest is kept.
    piece = piece.substr(0, piece.find(boot_time_marker));
    std::string_view digits = leading_digits(trim_unicode_whitespace(piece));
    std::uint64_t boot_time = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), boot_time);
    // from_chars reports an error for a number that does not fit in 64 bits, so an overlong run of
    // digits counts as no boot time.
    if (digits.empty() || error != std::errc() || boot_time == 0) return 0;
    // Must come before the subtraction, which is unsigned: a boot time of 1700 against a clock at
    // 1600 would wrap round to an enormous uptime. Equal times pass and give 0.
    if (!now_unix || boot_time > *now_unix) return 0;
    return *now_unix - boot_time;
}

// Both commands run even when the configured fields replace their results.
nlohmann::json heartbeat_payload(const std::optional<nlohmann::json>& heartbeat_fields,
                                 const HeartbeatSettings& settings) {
    nlohmann::json body = nlohmann::json::object();
    body["hostname"] = host_name(settings.hostname_command);
    body["uptime"] = uptime(settings.boot_time_command);
    if (heartbeat_fields && heartbeat_fields->is_object()) {
        // Assigning through body[key] adds a new key or replaces an existing one, so a configured
        // "hostname" overrides the one just measured. This must therefore stay after the two
        // assignments above. The values are copied, leaving heartbeat_fields whole for the next
        // cycle.
        for (const auto& [key, value] : heartbeat_fields->items()) body[key] = value;
    }
    return body;
}

// heartbeat_loop calls this for statuses outside 200 to 299. The number always comes first, so a
// code the table lacks can still be read from the log.
std::string status_line_text(unsigned status) {
    // Stands unless a case below replaces it: 306 is not listed, so it gives "306 <unknown status
    // code>".
    const char* phrase = "<unknown status code>";
    switch (status) {
        case 100: phrase = "Continue"; break;
        case 101: phrase = "Switching Protocols"; break;
        case 102: phrase = "Processing"; break;
        case 103: phrase = "Early Hints"; break;
        case 200: phrase = "OK"; break;
        case 201: phrase = "Created"; break;
        case 202: phrase = "Accepted"; break;
        case 203: phrase = "Non-Authoritative Information"; break;
        case 204: phrase = "No Content"; break;
        case 205: phrase = "Reset Content"; break;
        case 206: phrase = "Partial Content"; break;
        case 207: phrase = "Multi-Status"; break;
        case 208: phrase = "Already Reported"; break;
        case 226: phrase = "IM Used"; break;
        case 300: phrase = "Multiple Choices"; break;
        case 301: phrase = "Moved Permanently"; break;
        case 302: phrase = "Found"; break;
        case 303: phrase = "See Other"; break;
        case 304: phrase = "Not Modified"; break;
        case 305: phrase = "Use Proxy"; break;
        case 307: phrase = "Temporary Redirect"; break;
        case 308: phrase = "Permanent Redirect"; break;
        case 400: phrase = "Bad Request"; break;
        case 401: phrase = "Unauthorized"; break;
        case 402: phrase = "Payment Required"; break;
        case 403: phrase = "Forbidden"; break;
        case 404: phrase = "Not Found"; break;
        case 405: phrase = "Method Not Allowed"; break;
        case 406: phrase = "Not Acceptable"; break;
        case 407: phrase = "Proxy Authentication Required"; break;
        case 408: phrase = "Request Timeout"; break;
        case 409: phrase = "Conflict"; break;
        case 410: phrase = "Gone"; break;
        case 411: phrase = "Length Required"; break;
        case 412: phrase = "Precondition Failed"; break;
        case 413: phrase = "Payload Too Large"; break;
        case 414: phrase = "URI Too Long"; break;
        case 415: phrase = "Unsupported Media Type"; break;
        case 416: phrase = "Range Not Satisfiable"; break;
        case 417: phrase = "Expectation Failed"; break;
        case 418: phrase = "I'm a teapot"; break;
        case 421: phrase = "Misdirected Request"; break;
        case 422: phrase = "Unprocessable Entity"; break;
        case 423: phrase = "Locked"; break;
        case 424: phrase = "Failed Dependency"; break;
        case 426: phrase = "Upgrade Required"; break;
        case 428: phrase = "Precondition Required"; break;
        case 429: phrase = "Too Many Requests"; break;
        case 431: phrase = "Request Header Fields Too Large"; break;
        case 451: phrase = "Unavailable For Legal Reasons"; break;
        case 500: phrase = "Internal Server Error"; break;
        case 501: phrase = "Not Implemented"; break;
        case 502: phrase = "Bad Gateway"; break;
        case 503: phrase = "Service Unavailable"; break;
        case 504: phrase = "Gateway Timeout"; break;
        case 505: phrase = "HTTP Version Not Supported"; break;
        case 506: phrase = "Variant Also Negotiates"; break;
        case 507: phrase = "Insufficient Storage"; break;
        case 508: phrase = "Loop Detected"; break;
        case 510: phrase = "Not Extended"; break;
        case 511: phrase = "Network Authentication Required"; break;
        default: break;
    }
    // The number is made a std::string first, so each + joins text; phrase points to a string
    // literal and needs no freeing.
    return std::to_string(status) + " " + phrase;
}

}  // namespace quenro
