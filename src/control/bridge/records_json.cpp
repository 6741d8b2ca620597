/*
 * Turns JSON requests into typed records and answer records into JSON text. A request is read
 * against a constant field table into numbered slots, while keys outside the table are set aside;
 * the target is then taken from those, and a small maker moves slots and target into the final
 * record. Parsed values and raw text differ only in the first step and share the rest. Answers go
 * through overloads of one write function, which call each other for nested records. The first
 * error ends a read, so no partly filled request reaches the caller.
 */
#include "control/bridge/records_json.hpp"

#include <type_traits>
#include <variant>

#include "common/json_writer.hpp"

namespace quenro {

namespace {

using json_record::Field;
using json_record::Found;
using json_record::Kind;
using json_record::Presence;
using json_record::Record;
using json_record::Slots;

// The position in a table is the slot number the matching maker reads: here slot 0 is
// include_ax_tree and slot 1 is max_depth. Reordering or inserting a row means changing the maker
// too.
constexpr Field kGetAppStateFields[] = {
    {"include_ax_tree", Kind::boolean, Presence::optional},
    {"max_depth", Kind::u32, Presence::optional},
};
// The "app" key is left out of these tables on purpose: it has to end up among the set-aside keys,
// where the target is looked for.
constexpr Field kPerformActionFields[] = {
    {"element_id", Kind::text, Presence::required},
    {"action", Kind::text, Presence::required},
    {"confirm", Kind::boolean, Presence::defaulted},
};
constexpr Field kSetValueFields[] = {
    {"element_id", Kind::text, Presence::required},
    {"value", Kind::text, Presence::required},
    {"confirm", Kind::boolean, Presence::defaulted},
};
constexpr Field kTypeTextFields[] = {{"text", Kind::text, Presence::required}};
constexpr Field kPressKeyFields[] = {{"key", Kind::text, Presence::required}};

// Control requests are objects only (no positional form), and keep the keys
// that are not their own for the flattened target.
constexpr Record kGetAppStateInput{"struct GetAppStateInput", "", kGetAppStateFields, true};
constexpr Record kPerformActionInput{"struct PerformActionInput", "", kPerformActionFields, true};
constexpr Record kSetValueInput{"struct SetValueInput", "", kSetValueFields, true};
constexpr Record kTypeTextInput{"struct TypeTextInput", "", kTypeTextFields, true};
constexpr Record kPressKeyInput{"struct PressKeyInput", "", kPressKeyFields, true};

// The stage between reading and making: the slots are still untyped by request, but the target is
// already checked.
struct ReadRequest {
    Slots slots;
    AppTarget target;
};

// The request's own keys are judged first, then the flattened target.
Result<ReadRequest> with_target(Result<json_record::ReadRecord> read) {
    // An error in the request's own keys returns before the target is looked at, so a request
    // wrong in both reports only the first.
    if (!read) return std::move(read).take_error();
    auto target = app_target_from_flattened(read->set_aside);
    if (!target) return std::move(target).take_error();
    // Slots and target are moved out, as the read record is not used again.
    return ReadRequest{std::move(read->slots), std::move(*target)};
}

Result<ReadRequest> read_request_value(const nlohmann::json& value, const Record& record) {
    return with_target(json_record::read_record(value, record));
}

// Reading ends at the request's closing brace; whatever follows is not examined.
Result<ReadRequest> read_request_text(std::string_view text, const Record& record, JsonTextFault* fault) {
    auto read = json_record::read_record_text(text, record, json_record::Trailing::ignored, fault);
    // The reader was given the fault pointer itself, so its own failures pass on without being
    // marked here.
    if (!read) return std::move(read).take_error();
    auto request = with_target(std::move(read));
    // By now the text has been read successfully, so a missing, repeated or non-string "app" is a
    // fault of the data and not of the JSON syntax. The pointer may be null when the caller does
    // not need the distinction.
    if (!request && fault) *fault = JsonTextFault::data;
    return request;
}

// Both fields stay optional. The cast narrows the number to the 32 bits of max_depth and keeps an
// empty optional empty: 3 gives 3, and an absent key gives no depth instead of 0.
GetAppStateInput make_get_app_state(ReadRequest read) {
    return GetAppStateInput{std::move(read.target), json_record::optional_boolean(read.slots[0]),
                            static_cast<std::optional<std::uint32_t>>(json_record::optional_unsigned(read.slots[1]))};
}

// For element_id "e1", action "press" and app "Notes", slot 0 gives "e1", slot 1 gives "press",
// and the empty slot 2 makes confirm false; "Notes" comes from the target.
PerformActionInput make_perform_action(ReadRequest read) {
    return PerformActionInput{std::move(read.target), json_record::take_text(read.slots[0]),
                              json_record::take_text(read.slots[1]),
                              json_record::optional_boolean(read.slots[2]).value_or(false)};
}

// Slots 0 and 1 are both text, so exchanging their numbers would compile and silently swap the
// element with its new value.
SetValueInput make_set_value(ReadRequest read) {
    return SetValueInput{std::move(read.target), json_record::take_text(read.slots[0]),
                         json_record::take_text(read.slots[1]),
                         json_record::optional_boolean(read.slots[2]).value_or(false)};
}

TypeTextInput make_type_text(ReadRequest read) {
    return TypeTextInput{std::move(read.target), json_record::take_text(read.slots[0])};
}

PressKeyInput make_press_key(ReadRequest read) {
    return PressKeyInput{std::move(read.target), json_record::take_text(read.slots[0])};
}

// T is deduced from the maker, which ties each table's reader to one record type at the call. The
// maker runs only on a successful read and so need not handle errors.
template <class T>
Result<T> build(Result<ReadRequest> read, T (*make)(ReadRequest)) {
    if (!read) return std::move(read).take_error();
    return make(std::move(*read));
}

// How each answer record is laid out, once, for the command answers and the
// control API's bodies alike.
JsonWriter& write(JsonWriter& out, const ElementFrame& frame) {
    return out.begin_object()
        .key("x").floating(frame.x)
        .key("y").floating(frame.y)
        .key("width").floating(frame.width)
        .key("height").floating(frame.height)
        .end_object();
}

// Absent optionals and empty lists leave their key out altogether, so a bare element has just
// element_id and role. A reader of the JSON must take a missing key as "not known" or "none".
JsonWriter& write(JsonWriter& out, const UiElement& element) {
    out.begin_object();
    out.key("element_id").string(element.element_id);
    out.key("role").string(element.role);
    if (element.label) out.key("label").string(*element.label);
    if (element.value) out.key("value").string(*element.value);
    if (element.enabled) out.key("enabled").boolean(*element.enabled);
    if (element.selected) out.key("selected").boolean(*element.selected);
    if (element.focused) out.key("focused").boolean(*element.focused);
    // The key call returns the writer, so the nested record is written directly as that key's
    // value.
    if (element.frame) write(out.key("frame"), *element.frame);
    if (!element.actions.empty())
        out.key("actions").array(element.actions, [](JsonWriter& o, const std::string& action) { o.string(action); });
    // Calls this same overload for each child, so the recursion goes as deep as the element tree.
    if (!element.children.empty())
        out.key("children").array(element.children, [](JsonWriter& o, const UiElement& child) { write(o, child); });
    return out.end_object();
}

JsonWriter& write(JsonWriter& out, const AppInfo& app) {
    return out.begin_object()
        .key("name").string(app.name)
        .key("bundle_id").string(app.bundle_id)
        .key("pid").integer(app.pid)
        .key("running").boolean(app.running)
        .key("frontmost").boolean(app.frontmost)
        .end_object();
}

// Uses the overloads for AppInfo and UiElement, which therefore have to be declared above it.
JsonWriter& write(JsonWriter& out, const AppStateObservation& observation) {
    out.begin_object();
    out.key("observation_id").string(observation.observation_id);
    write(out.key("app"), observation.app);
    // Written even when empty, unlike an element's children: no windows gives an empty array, not
    // a missing key.
    out.key("windows").array(observation.windows, [](JsonWriter& o, const UiElement& window) { write(o, window); });
    if (observation.focused_element_id) out.key("focused_element_id").string(*observation.focused_element_id);
    return out.end_object();
}

// Flattens the variant into one object whose "status" tells which alternative it was, so the other
// keys depend on that value.
JsonWriter& write(JsonWriter& out, const ActionResult& result) {
    out.begin_object();
    std::visit(
        [&out](const auto& variant) {
            using V = std::decay_t<decltype(variant)>;
            // The visitor receives a const reference; V is the bare type, without which these
            // comparisons would never match. The last branch takes whatever remains, today
            // ActionFailed, so a new alternative with a message member would be reported as
            // "failed" unless it gets its own branch.
            if constexpr (std::is_same_v<V, ActionOk>) {
                out.key("status").string("ok");
                if (variant.detail) out.key("detail").string(*variant.detail);
            } else if constexpr (std::is_same_v<V, ActionRequiresConfirmation>) {
                out.key("status").string("requires_confirmation");
                out.key("risk").string(variant.risk);
                out.key("message").string(variant.message);
            } else {
                out.key("status").string("failed");
                out.key("message").string(variant.message);
            }
        },
        result);
    return out.end_object();
}

// Writes null for an empty optional, where the element writer omits the key. The status object
// thus has the same three keys in every case; when not configured, the last two are null.
JsonWriter& write_optional_text(JsonWriter& out, const std::optional<std::string>& text) {
    return text ? out.string(*text) : out.null();
}

JsonWriter& write(JsonWriter& out, const ControlStatus& status) {
    out.begin_object();
    out.key("configured").boolean(status.configured);
    write_optional_text(out.key("server_url"), status.server_url);
    write_optional_text(out.key("target_asset_id"), status.target_asset_id);
    return out.end_object();
}

// An empty list gives an empty array.
JsonWriter& write(JsonWriter& out, const std::vector<AppInfo>& apps) {
    return out.array(apps, [](JsonWriter& o, const AppInfo& app) { write(o, app); });
}

}  // namespace

// The match is exact and case-sensitive, so "App" is not the target's key.
bool identify_app_target_field(std::string_view key) { return key == "app"; }

// Looks through all set-aside keys instead of stopping at the first match, so that a repeated
// "app" is noticed. Keys other than "app" are passed over without an error. With "note" and then
// "app" holding "Notes", the first is skipped and the target is "Notes".
Result<AppTarget> app_target_from_flattened(std::span<const SetAsideField> set_aside) {
    std::optional<std::string> app;
    for (const auto& field : set_aside) {
        if (!identify_app_target_field(field.key)) continue;
        // Tested before the type, so a second "app" is reported as a duplicate even when its value
        // is not a string.
        if (app) return fail(json_record::duplicate_field("app"));
        // Null is not a string either and fails here; it does not count as a missing field.
        if (field.value.kind != Found::Kind::string)
            return fail(json_record::invalid_type(field.value, "a string"));
        app = field.value.string;
    }
    if (!app) return fail(json_record::missing_field("app"));
    return AppTarget{std::move(*app)};
}

// Searches the request's own table only, and "app" is not in it.
std::optional<std::size_t> identify_perform_action_input_field(std::string_view key) {
    return json_record::field_index(kPerformActionInput, key);
}

std::optional<std::size_t> identify_set_value_input_field(std::string_view key) {
    return json_record::field_index(kSetValueInput, key);
}

// These readers take JSON that is already parsed, so syntax faults cannot arise and there is no
// fault to report.
Result<GetAppStateInput> get_app_state_input_from_value(const nlohmann::json& value) {
    return build(read_request_value(value, kGetAppStateInput), make_get_app_state);
}
Result<PerformActionInput> perform_action_input_from_value(const nlohmann::json& value) {
    return build(read_request_value(value, kPerformActionInput), make_perform_action);
}
Result<SetValueInput> set_value_input_from_value(const nlohmann::json& value) {
    return build(read_request_value(value, kSetValueInput), make_set_value);
}
Result<TypeTextInput> type_text_input_from_value(const nlohmann::json& value) {
    return build(read_request_value(value, kTypeTextInput), make_type_text);
}
Result<PressKeyInput> press_key_input_from_value(const nlohmann::json& value) {
    return build(read_request_value(value, kPressKeyInput), make_press_key);
}

// These read and check the text in one pass, with the same tables and makers as the readers above,
// so both forms yield the same record.
Result<GetAppStateInput> get_app_state_input_from_json(std::string_view text, JsonTextFault* fault) {
    return build(read_request_text(text, kGetAppStateInput, fault), make_get_app_state);
}
Result<PerformActionInput> perform_action_input_from_json(std::string_view text, JsonTextFault* fault) {
    return build(read_request_text(text, kPerformActionInput, fault), make_perform_action);
}
Result<SetValueInput> set_value_input_from_json(std::string_view text, JsonTextFault* fault) {
    return build(read_request_text(text, kSetValueInput, fault), make_set_value);
}
Result<TypeTextInput> type_text_input_from_json(std::string_view text, JsonTextFault* fault) {
    return build(read_request_text(text, kTypeTextInput, fault), make_type_text);
}
Result<PressKeyInput> press_key_input_from_json(std::string_view text, JsonTextFault* fault) {
    return build(read_request_text(text, kPressKeyInput, fault), make_press_key);
}

// The record's type selects the write overload, and json_text supplies the writer and returns the
// finished text. The lambdas capture by reference, which holds because they are used only within
// the call.
std::string element_frame_to_json(const ElementFrame& frame) { return json_text([&](JsonWriter& out) { write(out, frame); }); }
std::string ui_element_to_json(const UiElement& element) { return json_text([&](JsonWriter& out) { write(out, element); }); }
std::string app_state_observation_to_json(const AppStateObservation& observation) {
    return json_text([&](JsonWriter& out) { write(out, observation); });
}
std::string action_result_to_json(const ActionResult& result) { return json_text([&](JsonWriter& out) { write(out, result); }); }
std::string app_info_to_json(const AppInfo& app) { return json_text([&](JsonWriter& out) { write(out, app); }); }
std::string app_list_to_json(const std::vector<AppInfo>& apps) { return json_text([&](JsonWriter& out) { write(out, apps); }); }
std::string control_status_to_json(const ControlStatus& status) { return json_text([&](JsonWriter& out) { write(out, status); }); }

}  // namespace quenro
