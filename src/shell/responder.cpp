/*
 * Carries one answer from a command to the page. Resolving and rejecting both go through answer(),
 * where an atomic flag lets only the first caller deliver and drops later answers.
 */
#include "shell/responder.hpp"

#include "common/json_writer.hpp"

namespace quenro::shell {

Responder::Responder(Deliver deliver) : state_(std::make_unique<State>()) { state_->deliver = std::move(deliver); }

Responder::~Responder() {
    // A moved-from Responder has no state and stays silent; its new owner has the duty to answer.
    if (state_ && !state_->answered.load()) reject_text("the command ended without an answer");
}

void Responder::answer(bool ok, std::string json_text) {
    if (!state_) return;
    bool expected = false;
    // If two threads answer at once, the exchange succeeds for just one.
    if (!state_->answered.compare_exchange_strong(expected, true)) return;
    if (state_->deliver) state_->deliver(ok, std::move(json_text));
}

void Responder::resolve(std::string json_text) { answer(true, std::move(json_text)); }
void Responder::reject(std::string json_text) { answer(false, std::move(json_text)); }
void Responder::reject_text(std::string_view text) { answer(false, json_string(text)); }

bool Responder::answered() const { return !state_ || state_->answered.load(); }

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    escape_json_string(text, [&out](std::string_view part) { out.append(part); });
    return out;
}

}  // namespace quenro::shell
