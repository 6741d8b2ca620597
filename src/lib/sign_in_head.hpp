#pragma once
// Reads a request head to the loopback listener as it arrives, keeping only
// what the listener looks at. A browser's return carries every cookie that
// programs on 127.0.0.1 ever set (hundreds of KiB of them); they are read
// past without being kept, so that each waiting connection costs little
// memory whatever its head holds.

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/sign_in_request.hpp"

namespace quenro {

class SignInHeadReader {
public:
    // A request line, its line feed included, may be this long.
    static constexpr std::size_t kLineLimit = 8192;
    // The whole head, up to and including its empty line: more than a
    // browser sends with its largest cookie jar for one host.
    static constexpr std::size_t kHeadLimit = 1024 * 1024;

    enum class Progress { reading, complete, line_too_long, head_too_long };

    // Takes the next bytes of the connection. Bytes after the head's empty
    // line (a body) are not looked at.
    Progress take(std::string_view bytes);
    // The peer ended sending: whatever arrived is the whole head.
    Progress end_of_stream();

    const SignInRequest& request() const { return request_; }

private:
    enum class Phase { request_line, header_name, header_value, rest_of_line, done, refused };

    void take_byte(char c);
    void end_header_line();

    Phase phase_ = Phase::request_line;
    Progress refusal_ = Progress::reading;
    std::size_t head_size_ = 0;
    std::size_t header_line_size_ = 0;  // bytes of the current header line before its line feed
    bool header_line_starts_with_cr_ = false;
    std::string name_;
    std::string value_;
    bool value_too_long_ = false;
    FetchHeader* kept_ = nullptr;  // the header whose value the current line holds
    SignInRequest request_;
};

}  // namespace quenro
