/*
 * Packs a command into the call object a plug-in's handler takes and turns its asynchronous reply
 * into something a test can block on. The responder parses the JSON text and stores it under a
 * mutex; the waiting side sleeps until it is there or the limit passes.
 */
#pragma once
// Calling a plug-in the way the shell does, and waiting for its one answer.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/plugin.hpp"

namespace quenro::test {

struct Answer {
    bool ok = false;
    nlohmann::json value;
};

class AnswerBox {
public:
    // The lambda holds a plain pointer to this box, so the box must outlive the responder.
    shell::Responder responder() {
        return shell::Responder([this](bool ok, std::string text) {
            std::lock_guard lock(mutex_);
            answer_ = Answer{ok, nlohmann::json::parse(text)};
            changed_.notify_all();
        });
    }
    std::optional<Answer> wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        // The predicate also covers an answer that came before the wait began.
        changed_.wait_for(lock, limit, [&] { return answer_.has_value(); });
        return answer_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Answer> answer_;
};

inline shell::PluginCall plugin_call(std::string command, nlohmann::json arguments,
                                     std::shared_ptr<const shell::AppHandle> app, AnswerBox& box) {
    return shell::PluginCall{std::move(command), std::move(arguments), std::move(app), box.responder(), {}};
}

}  // namespace quenro::test
