#include "control/bridge/records_json.hpp"

#include "control/bridge/records_writer.hpp"

namespace quenro {

namespace {

using json_record::Field;
using json_record::Found;
using json_record::Kind;
using json_record::Presence;
using json_record::Record;
using json_record::Slots;

constexpr Field kGetAppStateFields[] = {
    {"include_ax_tree", Kind::boolean, Presence::optional},
    {"max_depth", Kind::u32, Presence::optional},
};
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

// Control requests are objects only: no positional form.
constexpr Record kGetAppStateInput{"struct GetAppStateInput", "", kGetAppStateFields};
constexpr Record kPerformActionInput{"struct PerformActionInput", "", kPerformActionFields};
constexpr Record kSetValueInput{"struct SetValueInput", "", kSetValueFields};
constexpr Record kTypeTextInput{"struct TypeTextInput", "", kTypeTextFields};
constexpr Record kPressKeyInput{"struct PressKeyInput", "", kPressKeyFields};

struct ReadRequest {
    Slots slots;
    AppTarget target;
};

// One request being read, member by member, in the order the input holds
// them; both the value walk and the text pass feed it, so both judge alike.
class RequestReader {
public:
    explicit RequestReader(const Record& record)
        : record_(record), slots_(record.fields.size()), seen_(record.fields.size(), false) {}

    Result<void> member(std::string key, Found value) {
        const auto index = json_record::field_index(record_, key);
        if (!index) {
            set_aside_.push_back({std::move(key), std::move(value)});
            return {};
        }
        if (seen_[*index]) return fail(json_record::duplicate_field(record_.fields[*index].key));
        seen_[*index] = true;
        auto slot = json_record::read_field(record_.fields[*index], std::move(value));
        if (!slot) return std::move(slot).take_error();
        slots_[*index] = std::move(*slot);
        return {};
    }

    Result<ReadRequest> finish() && {
        if (auto required = json_record::check_required(record_, slots_); !required)
            return std::move(required).take_error();
        auto target = app_target_from_flattened(set_aside_);
        if (!target) return std::move(target).take_error();
        return ReadRequest{std::move(slots_), std::move(*target)};
    }

private:
    const Record& record_;
    Slots slots_;
    std::vector<bool> seen_;
    std::vector<SetAsideField> set_aside_;
};

Result<ReadRequest> read_request_value(const nlohmann::json& value, const Record& record) {
    if (!value.is_object()) return fail(json_record::invalid_type(json_record::found_in(value), record.expecting));
    RequestReader reader(record);
    for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>())
        if (auto read = reader.member(key, json_record::found_in(member)); !read) return std::move(read).take_error();
    return std::move(reader).finish();
}

// A single pass over the text that sees every key as written, duplicates
// included (a parsed value would keep only the last). Nested values of a
// member are only skipped; the pass stops at the first failure.
class RequestSax final : public nlohmann::json_sax<nlohmann::json> {
public:
    RequestSax(RequestReader& reader, const Record& record) : reader_(reader), record_(record) {}

    bool null() override { return scalar(Found::of_null()); }
    bool boolean(bool value) override { return scalar(Found::of_boolean(value)); }
    // Only numbers written with a "-" arrive here. A JSON reader has no
    // negative integer zero, so "-0" is the floating-point -0.0, which no
    // unsigned field takes.
    bool number_integer(number_integer_t value) override {
        return scalar(value == 0 ? Found::of_floating(-0.0) : Found::of_signed(value));
    }
    bool number_unsigned(number_unsigned_t value) override { return scalar(Found::of_unsigned(value)); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(Found::of_floating(value)); }
    bool string(string_t& value) override { return scalar(Found::of_string(std::move(value))); }
    bool binary(binary_t&) override { return scalar(Found::of_sequence()); }

    bool start_object(std::size_t) override { return open(Found::of_map()); }
    bool start_array(std::size_t) override { return open(Found::of_sequence()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        if (depth_ == 1) key_ = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        fault_ = JsonTextFault::syntax;
        error_ = parse_error_text(error.what());
        return false;
    }

    const std::optional<std::string>& error() const { return error_; }
    JsonTextFault fault() const { return fault_; }

private:
    // The library's message without its "[json.exception...] " tag.
    static std::string parse_error_text(std::string_view what) {
        if (what.starts_with("[json.exception")) {
            const auto end = what.find("] ");
            if (end != std::string_view::npos) what.remove_prefix(end + 2);
        }
        return std::string(what);
    }

    bool refuse(std::string text) {
        fault_ = JsonTextFault::data;
        error_ = std::move(text);
        return false;
    }

    bool scalar(Found value) {
        if (depth_ == 0) return refuse(json_record::invalid_type(value, record_.expecting));
        if (depth_ == 1) return give(std::move(value));
        return true;
    }

    bool open(Found value) {
        if (depth_ == 0 && value.kind != Found::Kind::map)
            return refuse(json_record::invalid_type(value, record_.expecting));
        if (depth_ == 1 && !give(std::move(value))) return false;
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    bool give(Found value) {
        auto read = reader_.member(std::move(key_), std::move(value));
        key_.clear();
        return read ? true : refuse(read.error());
    }

    RequestReader& reader_;
    const Record& record_;
    std::size_t depth_ = 0;  // 0: before the request, 1: among its members, more: inside a member's value
    std::string key_;
    std::optional<std::string> error_;
    JsonTextFault fault_ = JsonTextFault::data;
};

Result<ReadRequest> read_request_text(std::string_view text, const Record& record, JsonTextFault* fault) {
    RequestReader reader(record);
    RequestSax sax(reader, record);
    // Not strict: reading ends at the request's closing brace, and whatever
    // follows is not examined.
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                                                  /*strict=*/false);
    if (!parsed || sax.error()) {
        if (fault) *fault = sax.fault();
        return fail(sax.error().value_or("the request body could not be read"));
    }
    auto read = std::move(reader).finish();
    if (!read && fault) *fault = JsonTextFault::data;
    return read;
}

GetAppStateInput make_get_app_state(ReadRequest read) {
    return GetAppStateInput{std::move(read.target), json_record::optional_boolean(read.slots[0]),
                            static_cast<std::optional<std::uint32_t>>(json_record::optional_unsigned(read.slots[1]))};
}

PerformActionInput make_perform_action(ReadRequest read) {
    return PerformActionInput{std::move(read.target), json_record::take_text(read.slots[0]),
                              json_record::take_text(read.slots[1]),
                              json_record::optional_boolean(read.slots[2]).value_or(false)};
}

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

template <class T>
Result<T> build(Result<ReadRequest> read, T (*make)(ReadRequest)) {
    if (!read) return std::move(read).take_error();
    return make(std::move(*read));
}

}  // namespace

bool identify_app_target_field(std::string_view key) { return key == "app"; }

Result<AppTarget> app_target_from_flattened(std::span<const SetAsideField> set_aside) {
    std::optional<std::string> app;
    for (const auto& field : set_aside) {
        if (!identify_app_target_field(field.key)) continue;
        if (app) return fail(json_record::duplicate_field("app"));
        if (field.value.kind != Found::Kind::string)
            return fail(json_record::invalid_type(field.value, "a string"));
        app = field.value.string;
    }
    if (!app) return fail(json_record::missing_field("app"));
    return AppTarget{std::move(*app)};
}

std::optional<std::size_t> identify_perform_action_input_field(std::string_view key) {
    return json_record::field_index(kPerformActionInput, key);
}

std::optional<std::size_t> identify_set_value_input_field(std::string_view key) {
    return json_record::field_index(kSetValueInput, key);
}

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

std::string element_frame_to_json(const ElementFrame& frame) {
    return json_text([&](auto& out) { control_json::write_element_frame(out, frame); });
}
std::string ui_element_to_json(const UiElement& element) {
    return json_text([&](auto& out) { control_json::write_ui_element(out, element); });
}
std::string app_state_observation_to_json(const AppStateObservation& observation) {
    return json_text([&](auto& out) { control_json::write_app_state_observation(out, observation); });
}
std::string action_result_to_json(const ActionResult& result) {
    return json_text([&](auto& out) { control_json::write_action_result(out, result); });
}
std::string app_info_to_json(const AppInfo& app) {
    return json_text([&](auto& out) { control_json::write_app_info(out, app); });
}
std::string app_list_to_json(const std::vector<AppInfo>& apps) {
    return json_text([&](auto& out) { control_json::write_app_list(out, apps); });
}
std::string control_status_to_json(const ControlStatus& status) {
    return json_text([&](auto& out) { control_json::write_control_status(out, status); });
}

}  // namespace quenro
