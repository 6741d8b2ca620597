#pragma once
// The one reader of field records (the host tool requests, the control
// requests, the channel file): a parsed JSON value or JSON text read as the
// record its field descriptors describe (common/json_record.hpp).
//
// Both paths judge alike: members are judged in the order met, the first
// failure ends the read; unknown keys are ignored (or set aside for a
// flattened part); then the first required field still absent, in
// declaration order, is missing. An array is read by position when the
// record has a positional form: element i is field i, trailing optional
// fields may be left out, more elements than fields are too many.

#include <cstddef>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_record.hpp"
#include "common/result.hpp"

namespace quenro {

// Why JSON text could not be read as a record.
enum class JsonTextFault {
    syntax,  // not valid JSON (or cut short)
    data,    // valid JSON, but not the record
};

namespace json_record {

struct ReadRecord {
    Slots slots;                           // one per field, in declaration order
    std::vector<SetAsideField> set_aside;  // filled only for a record that keeps other keys
};

// From a parsed value, whose object holds each key once and is visited in
// its map's order: byte order of the keys.
Result<ReadRecord> read_record(const nlohmann::json& value, const Record& record);

// What may follow the record's value in its text.
enum class Trailing {
    ignored,  // reading ends with the value; what follows is not examined
    refused,  // only white space may follow
};

// From JSON text, in one pass that sees every key as written: members in the
// order written, a field given twice refused ("duplicate field `app`").
// White space may precede the value, a byte order mark may not. `fault`,
// when given, is set on failure.
Result<ReadRecord> read_record_text(std::string_view text, const Record& record, Trailing trailing,
                                    JsonTextFault* fault = nullptr);

}  // namespace json_record
}  // namespace quenro
