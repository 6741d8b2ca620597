// Random bodies of the control API's requests, read by the text readers that
// see duplicate keys. Each answers a record or an error text, never crashes.

#include <cstdint>
#include <string_view>

#include "control/bridge/records_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    quenro::JsonTextFault fault;
    (void)quenro::get_app_state_input_from_json(body, &fault);
    (void)quenro::perform_action_input_from_json(body, &fault);
    (void)quenro::set_value_input_from_json(body, &fault);
    (void)quenro::type_text_input_from_json(body, &fault);
    (void)quenro::press_key_input_from_json(body, &fault);
    return 0;
}
