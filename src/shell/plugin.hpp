#pragma once
// A shell plug-in: a named set of commands the page calls as
// "plugin:NAME|COMMAND", each checked against the capability set first.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app_handle.hpp"
#include "shell/responder.hpp"

namespace quenro::shell {

// Sends one message on a progress stream the page opened.
using ProgressSend = std::function<void(std::string json_text)>;

struct PluginCall {
    std::string command;  // the part after "|"
    nlohmann::json arguments;
    std::shared_ptr<const AppHandle> app;
    Responder responder;
    // Opens the sender of a progress stream the page passed as an argument; empty when none.
    std::function<ProgressSend(const nlohmann::json& stream_argument)> progress_stream;
};

struct Plugin {
    std::string name;
    // Added to every app page at document start (for example the opener's link-click rule).
    std::string init_script;
    std::function<void(PluginCall)> handle;
};

}  // namespace quenro::shell
