#pragma once
// One call from the page: a command name, its arguments, the application
// handle and the responder that answers it.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "shell/app_handle.hpp"
#include "shell/responder.hpp"

namespace quenro::shell {

// The page normally sends a JSON object; a raw byte payload is kept apart so
// argument reading can refuse it with its own text.
struct RawBytes {
    std::string bytes;
};
using Arguments = std::variant<nlohmann::json, RawBytes>;

struct Invocation {
    std::string command;
    Arguments arguments;
    std::shared_ptr<const AppHandle> app;
    Responder responder;
};

// Answers true when it took the invocation (moved it out, and answers it or
// has handed the responder on); false leaves the invocation untouched, and
// the shell answers it with its not-found rejection, the one answer it gets.
using CommandHandler = std::function<bool(Invocation&&)>;

// Called once, on the main thread, after the window "main" exists.
using SetupHook = std::function<void(const AppHandle&)>;

}  // namespace quenro::shell
