// Random JSON as the page might send it: every record reader of the command
// table reads it, and the shell's optional-argument reader takes it as
// heartbeat fields. Readers answer a record or an error text, never crash.

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_writer.hpp"
#include "control/bridge/records_json.hpp"
#include "host/records_json.hpp"
#include "shell/arguments.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return 0;
    (void)quenro::exec_input_from_value(value);
    (void)quenro::read_file_input_from_value(value);
    (void)quenro::write_file_input_from_value(value);
    (void)quenro::list_dir_input_from_value(value);
    (void)quenro::search_files_input_from_value(value);
    (void)quenro::get_app_state_input_from_value(value);
    (void)quenro::perform_action_input_from_value(value);
    (void)quenro::set_value_input_from_value(value);
    (void)quenro::type_text_input_from_value(value);
    (void)quenro::press_key_input_from_value(value);
    nlohmann::json arguments = nlohmann::json::object();
    arguments["heartbeatFields"] = std::move(value);  // moved: a copy would recurse per level
    quenro::shell::Invocation invocation{"control_connect", std::move(arguments), nullptr,
                                         quenro::shell::Responder([](bool, std::string) {})};
    if (auto fields = quenro::shell::read_optional_argument(invocation, "heartbeatFields"); fields && *fields)
        // What the channel does with them: written back, which must not recurse too deep.
        (void)quenro::json_text([&fields](quenro::JsonWriter& out) { out.value(**fields); });
    invocation.responder.resolve("null");
    return 0;
}
