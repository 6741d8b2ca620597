#pragma once
// The one way an invocation from the page is answered: resolved with a JSON
// value or rejected with a JSON value, exactly once, from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quenro::shell {

class Responder {
public:
    // `deliver(ok, json_text)` carries the answer back to the page; the
    // backend guarantees it may be called from any thread.
    using Deliver = std::function<void(bool ok, std::string json_text)>;

    explicit Responder(Deliver deliver);
    Responder(Responder&&) noexcept = default;
    Responder& operator=(Responder&&) noexcept = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    // An invocation dropped unanswered would leave the page's promise waiting
    // forever, so the last owner rejects it.
    ~Responder();

    // `json_text` must be one complete JSON value.
    void resolve(std::string json_text);
    void reject(std::string json_text);
    // Rejects with `text` encoded as one JSON string.
    void reject_text(std::string_view text);

    bool answered() const;

private:
    struct State {
        Deliver deliver;
        std::atomic<bool> answered{false};
    };
    void answer(bool ok, std::string json_text);
    std::unique_ptr<State> state_;
};

// `text` as a JSON string literal (standard escapes, UTF-8 kept as is).
std::string json_string(std::string_view text);

}  // namespace quenro::shell
