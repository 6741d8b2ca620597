#pragma once
// The desktop-control records in JSON.
//
// Readers (the command table reads `input` values; the control API reads
// request bodies as text):
//   get_app_state_input_from_value / get_app_state_input_from_json
//   perform_action_input_from_value / perform_action_input_from_json
//   set_value_input_from_value      / set_value_input_from_json
//   type_text_input_from_value      / type_text_input_from_json
//   press_key_input_from_value      / press_key_input_from_json
// A request is an object (anything else is refused); its own keys are judged
// first, in the order the input holds them, then the flattened `app`. The text
// readers see duplicate keys ("duplicate field `app`") and tell a body that is
// not JSON at all (JsonTextFault::syntax) from JSON that is not the record
// (JsonTextFault::data).
//
// Writers (the command answers and the control API's bodies alike):
//   element_frame_to_json, ui_element_to_json, app_state_observation_to_json,
//   action_result_to_json, app_info_to_json, app_list_to_json, control_status_to_json

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_record.hpp"
#include "common/record_reader.hpp"
#include "common/result.hpp"
#include "control/bridge/records.hpp"

namespace quenro {

Result<GetAppStateInput> get_app_state_input_from_value(const nlohmann::json& value);
Result<PerformActionInput> perform_action_input_from_value(const nlohmann::json& value);
Result<SetValueInput> set_value_input_from_value(const nlohmann::json& value);
Result<TypeTextInput> type_text_input_from_value(const nlohmann::json& value);
Result<PressKeyInput> press_key_input_from_value(const nlohmann::json& value);

// White space may precede the object; whatever follows its closing brace is
// not examined. `fault`, when given, is set on failure.
Result<GetAppStateInput> get_app_state_input_from_json(std::string_view text, JsonTextFault* fault = nullptr);
Result<PerformActionInput> perform_action_input_from_json(std::string_view text, JsonTextFault* fault = nullptr);
Result<SetValueInput> set_value_input_from_json(std::string_view text, JsonTextFault* fault = nullptr);
Result<TypeTextInput> type_text_input_from_json(std::string_view text, JsonTextFault* fault = nullptr);
Result<PressKeyInput> press_key_input_from_json(std::string_view text, JsonTextFault* fault = nullptr);

// A key that a request reader did not take as one of its own, with its value.
using json_record::SetAsideField;

// True for the key of the flattened target; every other set-aside key is ignored.
bool identify_app_target_field(std::string_view key);

// The target out of the set-aside keys: exactly one `app`, a string.
Result<AppTarget> app_target_from_flattened(std::span<const SetAsideField> set_aside);

// The index of `key` among the request's own keys (declaration order), or none when it is set aside.
std::optional<std::size_t> identify_perform_action_input_field(std::string_view key);
std::optional<std::size_t> identify_set_value_input_field(std::string_view key);

std::string element_frame_to_json(const ElementFrame& frame);
std::string ui_element_to_json(const UiElement& element);
std::string app_state_observation_to_json(const AppStateObservation& observation);
std::string action_result_to_json(const ActionResult& result);
std::string app_info_to_json(const AppInfo& app);
// The answer of list_apps: a JSON array of AppInfo.
std::string app_list_to_json(const std::vector<AppInfo>& apps);
std::string control_status_to_json(const ControlStatus& status);

}  // namespace quenro
