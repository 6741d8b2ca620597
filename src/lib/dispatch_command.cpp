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

enum class Command {
    host_exec,
    host_info,
    oauth_login,
    host_list_dir,
    control_status,
    host_read_file,
    control_connect,
    host_write_file,
    control_list_apps,
    control_set_value,
    control_type_text,
    control_press_key,
    host_search_files,
    control_get_app_state,
    control_perform_action,
};

// Exact byte comparison against the fixed names of the same length; nothing
// is allocated and an unknown name costs at most three comparisons.
std::optional<Command> recognise(std::string_view name) {
    switch (name.size()) {
        case 9:
            if (name == "host_exec") return Command::host_exec;
            if (name == "host_info") return Command::host_info;
            break;
        case 11:
            if (name == "oauth_login") return Command::oauth_login;
            break;
        case 13:
            if (name == "host_list_dir") return Command::host_list_dir;
            break;
        case 14:
            if (name == "control_status") return Command::control_status;
            if (name == "host_read_file") return Command::host_read_file;
            break;
        case 15:
            if (name == "control_connect") return Command::control_connect;
            if (name == "host_write_file") return Command::host_write_file;
            break;
        case 17:
            if (name == "control_list_apps") return Command::control_list_apps;
            if (name == "control_set_value") return Command::control_set_value;
            if (name == "control_type_text") return Command::control_type_text;
            if (name == "control_press_key") return Command::control_press_key;
            if (name == "host_search_files") return Command::host_search_files;
            break;
        case 21:
            if (name == "control_get_app_state") return Command::control_get_app_state;
            break;
        case 22:
            if (name == "control_perform_action") return Command::control_perform_action;
            break;
    }
    return std::nullopt;
}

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
void start_oauth_login(shell::Invocation invocation) {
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

void run_command(Command command, shell::Invocation& invocation) {
    auto& responder = invocation.responder;
    switch (command) {
        case Command::host_exec:
            return run_with_input(invocation, exec_input_from_value, host_exec, exec_output_to_json);
        case Command::host_info: return responder.resolve(host_info_to_json(host_info()));
        case Command::host_list_dir:
            return run_with_input(invocation, list_dir_input_from_value, host_list_dir, list_dir_output_to_json);
        case Command::host_read_file:
            return run_with_input(invocation, read_file_input_from_value, host_read_file, read_file_output_to_json);
        case Command::host_write_file:
            return run_with_input(invocation, write_file_input_from_value, host_write_file, write_file_output_to_json);
        case Command::host_search_files:
            return run_with_input(invocation, search_files_input_from_value, host_search_files,
                                  search_files_output_to_json);
        case Command::control_status: return run_control_status(invocation);
        case Command::control_connect: return run_control_connect(invocation);
        case Command::control_list_apps: return answer(responder, list_apps(), app_list_to_json);
        case Command::control_get_app_state:
            return run_with_input(invocation, get_app_state_input_from_value, get_app_state,
                                  app_state_observation_to_json);
        case Command::control_perform_action:
            return run_with_input(invocation, perform_action_input_from_value, perform_action, action_result_to_json);
        case Command::control_set_value:
            return run_with_input(invocation, set_value_input_from_value, set_value, action_result_to_json);
        case Command::control_type_text:
            return run_with_input(invocation, type_text_input_from_value, type_text, action_result_to_json);
        case Command::control_press_key:
            return run_with_input(invocation, press_key_input_from_value, press_key, action_result_to_json);
        case Command::oauth_login: break;  // never queued
    }
}

CommandQueue& command_queue() {
    // Leaked on purpose: at exit a command may still be running (host_exec for
    // minutes), and a static destructor joining it would hold the process.
    static CommandQueue* queue = new CommandQueue();
    return *queue;
}

}  // namespace

bool dispatch_command(shell::Invocation invocation) {
    const auto command = recognise(invocation.command);
    if (!command) {
        invocation.responder.reject_text(shell::command_not_found_text(invocation.command));
        return false;
    }
    if (*command == Command::oauth_login) {
        start_oauth_login(std::move(invocation));
        return true;
    }
    auto owned = std::make_shared<shell::Invocation>(std::move(invocation));
    command_queue().post([command = *command, owned] {
        try {
            run_command(command, *owned);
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
