/*
 * Reads JSON values into the typed slots of a declared record and words the faults found on the
 * way. A value is first reduced to a Found, its kind plus any scalar content, which read_field
 * checks against the field's declared kind; fields of kind value skip that step and keep their
 * whole JSON through read_value_field. Slots share their index with record.fields, and
 * std::monostate marks one without a value. Run check_required once the slots are filled, then
 * empty them with the take and optional functions, which treat a slot of another type as absent.
 */
#include "common/json_record.hpp"

#include <cstdio>
#include <limits>

#include "common/json_writer.hpp"
#include "common/utf8.hpp"

namespace quenro::json_record {

Found Found::of_boolean(bool value) {
    Found f;
    f.kind = Kind::boolean;
    f.boolean = value;
    return f;
}
Found Found::of_unsigned(std::uint64_t value) {
    Found f;
    f.kind = Kind::unsigned_integer;
    f.unsigned_integer = value;
    return f;
}
Found Found::of_signed(std::int64_t value) {
    Found f;
    f.kind = Kind::signed_integer;
    f.signed_integer = value;
    return f;
}
Found Found::of_floating(double value) {
    Found f;
    f.kind = Kind::floating;
    f.floating = value;
    return f;
}
Found Found::of_string(std::string value) {
    Found f;
    f.kind = Kind::string;
    f.string = std::move(value);
    return f;
}
Found Found::of_sequence() {
    Found f;
    f.kind = Kind::sequence;
    return f;
}
Found Found::of_map() {
    Found f;
    f.kind = Kind::map;
    return f;
}

Found found_in(const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
        case T::boolean: return Found::of_boolean(value.get<bool>());
        case T::number_unsigned: return Found::of_unsigned(value.get<std::uint64_t>());
        case T::number_integer: {
            const auto v = value.get<std::int64_t>();
            // Non-negative numbers are made unsigned whichever way the library stored them, so 5
            // is accepted by an unsigned field while -1 stays signed and is refused there.
            return v >= 0 ? Found::of_unsigned(static_cast<std::uint64_t>(v)) : Found::of_signed(v);
        }
        case T::number_float: return Found::of_floating(value.get<double>());
        case T::string: return Found::of_string(value.get_ref<const std::string&>());
        case T::array: return Found::of_sequence();
        case T::object: return Found::of_map();
        case T::binary: return Found::of_sequence();
        case T::null:
        case T::discarded: break;
    }
    return Found::of_null();
}

// Walks the tree with its own stack rather than by recursion, so very deep input can't exhaust the
// call stack. The outermost container is level 1: [[1]] is deeper than 1 level but not deeper than
// 2, and a bare scalar is never too deep.
bool nested_deeper_than(const nlohmann::json& value, std::size_t levels) {
    // Each entry is a container and its level; scalars never go on the stack.
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending;
    if (value.is_structured()) pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        // The entry is copied, not referenced, because pop_back and the later emplace_back calls
        // would leave a reference dangling.
        const auto [container, level] = pending.back();
        pending.pop_back();
        if (level > levels) return true;
        for (const auto& member : *container)
            if (member.is_structured()) pending.emplace_back(&member, level + 1);
    }
    return false;
}

namespace {

// A string as the error texts quote it: in double quotes, with backslash
// escapes for quotes, backslashes and line breaks and \u{..} for the other
// control characters, so the text stays one readable line.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The loop has no step of its own and relies on this call to move pos past the character
        // it decodes.
        const char32_t cp = decode_utf8_at(text, pos);
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(cp));
                    out += escape;
                } else {
                    append_utf8(out, cp);
                }
        }
    }
    out += "\"";
    return out;
}

std::string describe(const Found& found) {
    switch (found.kind) {
        case Found::Kind::null: return "null";
        case Found::Kind::boolean: return found.boolean ? "boolean `true`" : "boolean `false`";
        case Found::Kind::unsigned_integer: return "integer `" + std::to_string(found.unsigned_integer) + "`";
        case Found::Kind::signed_integer: return "integer `" + std::to_string(found.signed_integer) + "`";
        case Found::Kind::floating: return "floating point `" + json_float_text(found.floating) + "`";
        case Found::Kind::string: return "string " + debug_quoted(found.string);
        case Found::Kind::sequence: return "sequence";
        case Found::Kind::map: return "map";
    }
    return "null";
}

std::string_view expected_text(Kind kind) {
    switch (kind) {
        case Kind::text: return "a string";
        case Kind::boolean: return "a boolean";
        case Kind::u64: return "u64";
        case Kind::usize: return "usize";
        case Kind::u32: return "u32";
        case Kind::value: return "any value";
    }
    return "a string";
}

// The slot holds 64 bits whatever the field's width, so the range check here is what lets a u32 be
// narrowed later without loss. For u32, 4294967295 passes and 4294967296 gives "invalid value:
// integer `4294967296`, expected u32".
Result<Slot> read_unsigned(const Field& field, const Found& found) {
    const auto expected = expected_text(field.kind);
    const std::uint64_t max =
        field.kind == Kind::u32 ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::uint64_t>::max();
    switch (found.kind) {
        case Found::Kind::unsigned_integer:
            if (found.unsigned_integer > max) return fail(invalid_value(found, expected));
            return Slot(found.unsigned_integer);
        case Found::Kind::signed_integer: return fail(invalid_value(found, expected));
        // Numbers are not converted between kinds: 1.0 is floating point and "1" is a string, so
        // both are type faults.
        default: return fail(invalid_type(found, expected));
    }
}

}  // namespace

std::string invalid_type(const Found& found, std::string_view expected) {
    return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const Found& found, std::string_view expected) {
    return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string too_deeply_nested(std::string_view key) { return std::string(key) + " " + std::string(kTooDeeplyNested); }

Result<Slot> read_field(const Field& field, Found found) {
    // For an optional field, null counts the same as a missing key. For a required one it falls
    // through to the switch and becomes a type fault such as "invalid type: null, expected a
    // string".
    if (found.kind == Found::Kind::null && field.presence == Presence::optional) return Slot();
    switch (field.kind) {
        case Kind::text:
            if (found.kind != Found::Kind::string) return fail(invalid_type(found, expected_text(field.kind)));
            // found was passed by value, so its string can be moved into the slot instead of
            // copied.
            return Slot(std::move(found.string));
        case Kind::boolean:
            if (found.kind != Found::Kind::boolean) return fail(invalid_type(found, expected_text(field.kind)));
            return Slot(found.boolean);
        case Kind::u64:
        case Kind::usize:
        case Kind::u32: return read_unsigned(field, found);
        case Kind::value: break;  // read whole by read_value_field
    }
    // A field of kind value always ends here, because a Found holds no array or object content
    // that could fill its slot.
    return fail(invalid_type(found, expected_text(field.kind)));
}

Result<Slot> read_value_field(const Field& field, nlohmann::json&& value) {
    // A required field does accept null: the slot then holds a JSON null, which check_required
    // counts as present.
    if (value.is_null() && field.presence == Presence::optional) return Slot();
    if (nested_deeper_than(value, kMaxJsonNesting)) return fail(too_deeply_nested(field.key));
    return Slot(std::move(value));
}

// Compares keys one by one and returns the first match, which is also the index of the slot to
// fill. An unknown key gives nullopt, leaving the caller to decide whether to skip or refuse it.
std::optional<std::size_t> field_index(const Record& record, std::string_view key) {
    for (std::size_t i = 0; i < record.fields.size(); ++i)
        if (record.fields[i].key == key) return i;
    return std::nullopt;
}

// Needs a slot for every field, as the index is not checked against slots. If several fields are
// missing, the first in declared order is named.
Result<void> check_required(const Record& record, const Slots& slots) {
    for (std::size_t i = 0; i < record.fields.size(); ++i)
        if (record.fields[i].presence == Presence::required && std::holds_alternative<std::monostate>(slots[i]))
            return fail(missing_field(record.fields[i].key));
    return {};
}

// A slot without text gives an empty string, so use take_optional_text where absent and empty must
// differ. The text is moved out, so take each slot only once.
std::string take_text(Slot& slot) {
    auto* text = std::get_if<std::string>(&slot);
    return text ? std::move(*text) : std::string();
}

std::optional<std::string> take_optional_text(Slot& slot) {
    auto* text = std::get_if<std::string>(&slot);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::optional<bool> optional_boolean(const Slot& slot) {
    const auto* value = std::get_if<bool>(&slot);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<std::uint64_t> optional_unsigned(const Slot& slot) {
    const auto* value = std::get_if<std::uint64_t>(&slot);
    if (!value) return std::nullopt;
    return *value;
}

// The JSON is moved out but the slot keeps its type, so a second call would still return a value,
// though no longer the original one.
std::optional<nlohmann::json> take_optional_value(Slot& slot) {
    auto* value = std::get_if<nlohmann::json>(&slot);
    if (!value) return std::nullopt;
    return std::move(*value);
}

}  // namespace quenro::json_record
