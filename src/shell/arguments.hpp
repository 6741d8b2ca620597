#pragma once
// The shell's argument reader and its rejection texts. Every command reads its
// arguments through these so the page sees one wording for every refusal.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "shell/invocation.hpp"

namespace quenro::shell {

// "unknown command `NAME`"
std::string command_not_found_text(std::string_view command);

// "invalid argument `KEY` of command `COMMAND`: CAUSE"
std::string invalid_arguments_text(std::string_view command, std::string_view key, std::string_view cause);

// The value under `key`, or the invalid-arguments text (raw payload, missing
// key; arguments that are JSON but not an object have no keys).
Result<const nlohmann::json*> find_argument(const Invocation& invocation, std::string_view key);

// Reads `key` with a value reader `Result<T>(const nlohmann::json&)`; a reader
// failure is wrapped into the invalid-arguments text.
template <class Reader>
auto read_argument(const Invocation& invocation, std::string_view key, Reader&& reader)
    -> decltype(reader(std::declval<const nlohmann::json&>())) {
    auto found = find_argument(invocation, key);
    if (!found) return std::move(found).take_error();
    auto value = reader(**found);
    if (!value) return fail(invalid_arguments_text(invocation.command, key, value.error()));
    return value;
}

// A JSON string argument; other kinds fail with the JSON reader's invalid-type text.
Result<std::string> read_string_argument(const Invocation& invocation, std::string_view key);

// An optional argument of any JSON kind: absent or null gives none, every
// other value is answered unchanged. A raw payload fails like a missing key
// does; a value nested deeper than kMaxJsonNesting is refused.
Result<std::optional<nlohmann::json>> read_optional_argument(const Invocation& invocation, std::string_view key);

}  // namespace quenro::shell
