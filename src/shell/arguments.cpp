/*
 * Looks up command arguments by key and words every refusal alike. Required reads go through
 * find_argument, which rejects raw bytes and missing keys, and then through a value reader whose
 * failure text becomes the cause. Optional reads use the same lookup but accept an absent key or a
 * null.
 */
#include "shell/arguments.hpp"

#include "common/json_record.hpp"

namespace quenro::shell {

namespace {

std::string quoted_name(std::string_view name) { return "`" + std::string(name) + "`"; }

// Answers null both for a non-object and for an absent key. The pointer refers into the caller's
// JSON, so it is good only while the invocation lives unchanged.
const nlohmann::json* lookup(const nlohmann::json& arguments, std::string_view key) {
    if (!arguments.is_object()) return nullptr;
    const auto& members = arguments.get_ref<const nlohmann::json::object_t&>();
    const auto it = members.find(std::string(key));
    return it == members.end() ? nullptr : &it->second;
}

}  // namespace

std::string command_not_found_text(std::string_view command) { return "unknown command " + quoted_name(command); }

std::string invalid_arguments_text(std::string_view command, std::string_view key, std::string_view cause) {
    return "invalid argument " + quoted_name(key) + " of command " + quoted_name(command) + ": " + std::string(cause);
}

Result<const nlohmann::json*> find_argument(const Invocation& invocation, std::string_view key) {
    const auto* arguments = std::get_if<nlohmann::json>(&invocation.arguments);
    if (!arguments)
        return fail(invalid_arguments_text(invocation.command, key, "the arguments are raw bytes, not a JSON object"));
    const auto* value = lookup(*arguments, key);
    // For key `path` of command `open` the whole text reads: invalid argument `path` of command
    // `open`: missing required key `path`.
    if (!value) return fail(invalid_arguments_text(invocation.command, key, "missing required key " + quoted_name(key)));
    return value;
}

Result<std::string> read_string_argument(const Invocation& invocation, std::string_view key) {
    return read_argument(invocation, key, [key](const nlohmann::json& value) -> Result<std::string> {
        const json_record::Field field{key, json_record::Kind::text, json_record::Presence::required};
        auto slot = json_record::read_field(field, json_record::found_in(value));
        if (!slot) return std::move(slot).take_error();
        return json_record::take_text(*slot);
    });
}

Result<std::optional<nlohmann::json>> read_optional_argument(const Invocation& invocation, std::string_view key) {
    // With raw bytes find_argument is sure to fail, so its error can be taken unchecked; this also
    // makes the std::get below sure to find JSON.
    if (std::holds_alternative<RawBytes>(invocation.arguments)) return std::move(find_argument(invocation, key)).take_error();
    const auto* value = lookup(std::get<nlohmann::json>(invocation.arguments), key);
    if (!value || value->is_null()) return std::optional<nlohmann::json>();
    // The depth is checked before the copy below, so a value nested too deeply is refused without
    // being duplicated.
    if (json_record::nested_deeper_than(*value, json_record::kMaxJsonNesting))
        return fail(invalid_arguments_text(invocation.command, key, json_record::kTooDeeplyNested));
    return std::optional<nlohmann::json>(*value);
}

}  // namespace quenro::shell
