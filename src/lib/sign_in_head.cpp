#include "lib/sign_in_head.hpp"

#include <cstring>

namespace quenro {

namespace {

// Longer than either header name the listener keeps, blanks around it
// included; a longer name is some other header.
constexpr std::size_t kNameLimit = 64;
// Longer than any value the listener takes ("navigate", "document"); a
// longer value is kept as unusable.
constexpr std::size_t kValueLimit = 64;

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

}  // namespace

SignInHeadReader::Progress SignInHeadReader::take(std::string_view bytes) {
    while (!bytes.empty()) {
        if (phase_ == Phase::done) return Progress::complete;
        if (phase_ == Phase::refused) return refusal_;
        if (phase_ == Phase::rest_of_line) {
            // Most of a long head is one header's value that nobody keeps:
            // skip it whole, up to its line feed.
            const void* found = std::memchr(bytes.data(), '\n', bytes.size());
            const std::size_t skipped =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
            head_size_ += skipped;
            header_line_size_ += skipped;
            bytes.remove_prefix(skipped);
            if (head_size_ > kHeadLimit) {
                phase_ = Phase::refused;
                refusal_ = Progress::head_too_long;
                continue;
            }
            if (bytes.empty()) break;
        }
        take_byte(bytes.front());
        bytes.remove_prefix(1);
    }
    if (phase_ == Phase::done) return Progress::complete;
    if (phase_ == Phase::refused) return refusal_;
    return Progress::reading;
}

SignInHeadReader::Progress SignInHeadReader::end_of_stream() {
    if (phase_ == Phase::refused) return refusal_;
    if (phase_ == Phase::header_value) end_header_line();
    phase_ = Phase::done;
    return Progress::complete;
}

void SignInHeadReader::take_byte(char c) {
    ++head_size_;
    if (phase_ == Phase::request_line) {
        if (request_.line.size() + 1 > kLineLimit) {
            phase_ = Phase::refused;
            refusal_ = Progress::line_too_long;
            return;
        }
        request_.line.push_back(c);
        if (c == '\n') phase_ = Phase::header_name;
        return;
    }
    if (head_size_ > kHeadLimit) {
        phase_ = Phase::refused;
        refusal_ = Progress::head_too_long;
        return;
    }
    if (c == '\n') {
        // An empty line, or one holding only its carriage return, ends the head.
        const bool empty = header_line_size_ == 0 || (header_line_size_ == 1 && header_line_starts_with_cr_);
        if (phase_ == Phase::header_value) end_header_line();
        name_.clear();
        header_line_size_ = 0;
        header_line_starts_with_cr_ = false;
        phase_ = empty ? Phase::done : Phase::header_name;
        return;
    }
    if (header_line_size_ == 0) header_line_starts_with_cr_ = c == '\r';
    ++header_line_size_;
    if (phase_ == Phase::header_name) {
        if (c != ':') {
            if (name_.size() < kNameLimit)
                name_.push_back(c);
            else
                phase_ = Phase::rest_of_line;
            return;
        }
        const std::string_view name = trim_blanks(name_);
        kept_ = equals_ignoring_ascii_case(name, "sec-fetch-mode")   ? &request_.fetch_mode
                : equals_ignoring_ascii_case(name, "sec-fetch-dest") ? &request_.fetch_dest
                                                                     : nullptr;
        phase_ = kept_ ? Phase::header_value : Phase::rest_of_line;
        value_.clear();
        value_too_long_ = false;
        return;
    }
    // Phase::header_value
    if (value_.size() < kValueLimit)
        value_.push_back(c);
    else
        value_too_long_ = true;
}

// A header line of the same name with another value makes the header
// unusable, so a request cannot pass by saying two things.
void SignInHeadReader::end_header_line() {
    FetchHeader& header = *kept_;
    const std::string_view value = trim_blanks(value_);
    if (!header.present) {
        header.present = true;
        header.value = std::string(value);
        header.usable = !value_too_long_;
    } else if (value_too_long_ || value != header.value) {
        header.usable = false;
    }
    kept_ = nullptr;
}

}  // namespace quenro
