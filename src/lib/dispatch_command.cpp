#include "lib/dispatch_command.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "control/bridge/control_commands.hpp"
#include "control/bridge/operations.hpp"
#include "control/bridge/records_json.hpp"
#include "host/exec.hpp"
#include "host/file_tools.hpp"
#include "host/host_info.hpp"
#include "host/records_json.hpp"
#include "host/search.hpp"
#include "lib/command_queue.hpp"
#include "lib/oauth_login.hpp"
#include "shell/arguments.hpp"
#include "shell/async_runtime.hpp"

namespace quenro {

namespace {

// Answers with the body's value written as compact JSON, or its error text
// unchanged as one JSON string.
template <class T, class Write>
void answer(shell::Responder& responder, Result<T> result, Write&& write) {
    if (result)
        responder.resolve(write(*result));
    else
        responder.reject_text(result.error());
}

// Reads `input` with `read`, then runs `body` on it; an argument failure
// rejects and the body does not run.
template <class Read, class Body, class Write>
void run_with_input(shell::Invocation& invocation, Read&& read, Body&& body, Write&& write) {
    auto input = shell::read_argument(invocation, "input", read);
    if (!input) return invocation.responder.reject_text(input.error());
    answer(invocation.responder, body(std::move(*input)), write);
}

Result<const shell::AppHandle*> app_handle(const shell::Invocation& invocation) {
    if (!invocation.app)
        return fail(shell::invalid_arguments_text(invocation.command, "app", "the application handle is missing"));
    return invocation.app.get();
}

void run_control_status(shell::Invocation& invocation) {
    auto app = app_handle(invocation);
    if (!app) return invocation.responder.reject_text(app.error());
    invocation.responder.resolve(control_status_to_json(control_status(**app)));
}

void run_control_connect(shell::Invocation& invocation) {
    auto& responder = invocation.responder;
    auto app = app_handle(invocation);
    if (!app) return responder.reject_text(app.error());
    auto server_url = shell::read_string_argument(invocation, "serverUrl");
    if (!server_url) return responder.reject_text(server_url.error());
    auto user_token = shell::read_string_argument(invocation, "userToken");
    if (!user_token) return responder.reject_text(user_token.error());
    auto target_asset_id = shell::read_string_argument(invocation, "targetAssetId");
    if (!target_asset_id) return responder.reject_text(target_asset_id.error());
    auto heartbeat_fields = shell::read_optional_argument(invocation, "heartbeatFields");
    if (!heartbeat_fields) return responder.reject_text(heartbeat_fields.error());
    auto connected = control_connect(**app, std::move(*server_url), std::move(*user_token),
                                     std::move(*target_asset_id), std::move(*heartbeat_fields));
    if (connected)
        responder.resolve("null");
    else
        responder.reject_text(connected.error());
}

// Sign-in waits for the browser for minutes, so it runs as a task of its own
// and answers from there; the command thread stays free. The task waits, so
// it goes to the runtime's pool for blocking work, not to a worker that
// sockets and timers need.
void start_sign_in_task(shell::Invocation invocation) {
    auto owned = std::make_shared<shell::Invocation>(std::move(invocation));
    shell::AsyncRuntime::instance().spawn_blocking([owned] {
        auto& responder = owned->responder;
        auto server = shell::read_string_argument(*owned, "server");
        if (!server) return responder.reject_text(server.error());
        auto provider = shell::read_string_argument(*owned, "provider");
        if (!provider) return responder.reject_text(provider.error());
        auto token = oauth_login(*server, *provider);
        if (token)
            responder.resolve(shell::json_string(*token));
        else
            responder.reject_text(token.error());
    });
}

// The command table: each command's name and body, in one place. The body
// reads its arguments and answers the invocation.
struct Command {
    std::string_view name;
    void (*run)(shell::Invocation& invocation);
    bool on_command_thread = true;  // false: the body starts a task of its own
};

void start_oauth_login(shell::Invocation& invocation) { start_sign_in_task(std::move(invocation)); }

constexpr Command kCommands[] = {
    {"host_exec",
     [](shell::Invocation& i) { run_with_input(i, exec_input_from_value, host_exec, exec_output_to_json); }},
    {"host_info", [](shell::Invocation& i) { i.responder.resolve(host_info_to_json(host_info())); }},
    {"oauth_login", start_oauth_login, false},
    {"host_list_dir",
     [](shell::Invocation& i) { run_with_input(i, list_dir_input_from_value, host_list_dir, list_dir_output_to_json); }},
    {"control_status", run_control_status},
    {"host_read_file",
     [](shell::Invocation& i) {
         run_with_input(i, read_file_input_from_value, host_read_file, read_file_output_to_json);
     }},
    {"control_connect", run_control_connect},
    {"host_write_file",
     [](shell::Invocation& i) {
         run_with_input(i, write_file_input_from_value, host_write_file, write_file_output_to_json);
     }},
    {"control_list_apps", [](shell::Invocation& i) { answer(i.responder, list_apps(), app_list_to_json); }},
    {"control_set_value",
     [](shell::Invocation& i) { run_with_input(i, set_value_input_from_value, set_value, action_result_to_json); }},
    {"control_type_text",
     [](shell::Invocation& i) { run_with_input(i, type_text_input_from_value, type_text, action_result_to_json); }},
    {"control_press_key",
     [](shell::Invocation& i) { run_with_input(i, press_key_input_from_value, press_key, action_result_to_json); }},
    {"host_search_files",
     [](shell::Invocation& i) {
         run_with_input(i, search_files_input_from_value, host_search_files, search_files_output_to_json);
     }},
    {"control_get_app_state",
     [](shell::Invocation& i) {
         run_with_input(i, get_app_state_input_from_value, get_app_state, app_state_observation_to_json);
     }},
    {"control_perform_action",
     [](shell::Invocation& i) {
         run_with_input(i, perform_action_input_from_value, perform_action, action_result_to_json);
     }},
};

// Exact byte comparison against the fixed names; the length decides first,
// so nothing is allocated and an unknown name costs a few comparisons.
const Command* recognise(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name.size() == name.size() && command.name == name) return &command;
    return nullptr;
}

CommandQueue& command_queue() {
    // Leaked on purpose: at exit a command may still be running (host_exec for
    // minutes), and a static destructor joining it would hold the process.
    static CommandQueue* queue = new CommandQueue();
    return *queue;
}

}  // namespace

bool dispatch_command(shell::Invocation&& invocation) {
    const Command* command = recognise(invocation.command);
    if (!command) return false;
    if (!command->on_command_thread) {
        command->run(invocation);
        return true;
    }
    auto owned = std::make_shared<shell::Invocation>(std::move(invocation));
    command_queue().post([command, owned] {
        try {
            command->run(*owned);
        } catch (const std::exception& error) {
            // A body must not take the command thread down with it; the page
            // gets the failure as the command's error.
            owned->responder.reject_text(error.what());
        } catch (...) {
            owned->responder.reject_text("the command failed with an unexpected error");
        }
    });
    return true;
}

}  // namespace quenro
