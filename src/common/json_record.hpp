#pragma once
// How a record's fields are described and how one field's JSON value is
// judged, with the JSON reader's error texts ("invalid type: null, expected a
// string", "missing field `path`", ...). The host tool records, the control
// requests, the channel file and the shell's argument reader all describe
// their fields this way; common/record_reader.hpp reads whole records.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace quenro::json_record {

// A JSON value as far as a reader looks at it: its kind and, for scalars, the
// value. Nested objects and arrays are only "map" and "sequence".
struct Found {
    enum class Kind { null, boolean, unsigned_integer, signed_integer, floating, string, sequence, map };
    Kind kind = Kind::null;
    bool boolean = false;
    std::uint64_t unsigned_integer = 0;
    std::int64_t signed_integer = 0;
    double floating = 0;
    std::string string;

    static Found of_null() { return {}; }
    static Found of_boolean(bool value);
    static Found of_unsigned(std::uint64_t value);
    static Found of_signed(std::int64_t value);
    static Found of_floating(double value);
    static Found of_string(std::string value);
    static Found of_sequence();
    static Found of_map();
};

// How deep an outside JSON value may nest. Writing, comparing and copying a
// value recurse once per level, so a deeper one could exhaust the stack.
inline constexpr std::size_t kMaxJsonNesting = 100;
inline constexpr std::string_view kTooDeeplyNested = "nested deeper than 100 levels";

// True when objects and arrays in `value` stand more than `levels` deep (a
// scalar is level 0, [] is level 1). Looks without recursing.
bool nested_deeper_than(const nlohmann::json& value, std::size_t levels);

// What `value` is, its text copied once.
Found found_in(const nlohmann::json& value);

// The JSON reader's error texts.
std::string invalid_type(const Found& found, std::string_view expected);
std::string invalid_value(const Found& found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string too_deeply_nested(std::string_view key);  // "heartbeat_fields nested deeper than 100 levels"

// `value` takes any JSON value (kept whole, nested at most kMaxJsonNesting
// levels); the unsigned kinds are bounded by their width.
enum class Kind { text, boolean, u64, usize, u32, value };

enum class Presence {
    required,   // absent: missing field; null: invalid type
    optional,   // absent or null: none
    defaulted,  // absent: the record's default; null: invalid type
};

struct Field {
    std::string_view key;
    Kind kind;
    Presence presence;
};

struct Record {
    std::string_view expecting;   // "struct ExecInput"
    std::string_view positional;  // "struct ExecInput with 3 elements"; empty when arrays are refused
    std::span<const Field> fields;
    // Keys that are none of the fields are kept for a flattened part (the
    // control requests' `app`) rather than dropped.
    bool keeps_other_keys = false;
};

// One field's value once read; monostate while absent.
using Slot = std::variant<std::monostate, std::string, bool, std::uint64_t, nlohmann::json>;
using Slots = std::vector<Slot>;

// A key that is none of the record's fields, with its value, in input order.
struct SetAsideField {
    std::string key;
    Found value;
};

// Reads one scalar field's value by its kind and presence rule.
Result<Slot> read_field(const Field& field, Found found);
// Reads a `value` field: null is absent when the field is optional, and a
// value nested too deep is refused naming the key. Taken by move: copying a
// value recurses once per level, so a caller copies only what it checked.
Result<Slot> read_value_field(const Field& field, nlohmann::json&& value);

// The index of `key` among the record's fields (exact, case-sensitive).
std::optional<std::size_t> field_index(const Record& record, std::string_view key);

// The missing-field error of the first required field (declaration order) still absent.
Result<void> check_required(const Record& record, const Slots& slots);

// Typed views of read slots (a slot holds the kind its field declared).
std::string take_text(Slot& slot);
std::optional<std::string> take_optional_text(Slot& slot);
std::optional<bool> optional_boolean(const Slot& slot);
std::optional<std::uint64_t> optional_unsigned(const Slot& slot);
std::optional<nlohmann::json> take_optional_value(Slot& slot);

}  // namespace quenro::json_record
