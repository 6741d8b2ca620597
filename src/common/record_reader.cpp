#include "common/record_reader.hpp"

#include <optional>
#include <string>
#include <utility>

namespace quenro::json_record {
namespace {

using nlohmann::json;
using nlohmann::json_sax;

// One record being filled, member by member or element by element; both the
// value walk and the text pass feed it, so both judge alike.
class RecordFill {
public:
    explicit RecordFill(const Record& record)
        : record_(record), slots_(record.fields.size()), seen_(record.fields.size(), false) {}

    const Record& record() const { return record_; }

    // The field a member's key names, or none for another key. In text a
    // key can repeat; a field given twice is refused before its value is read.
    Result<std::optional<std::size_t>> key(std::string_view key) {
        const auto index = field_index(record_, key);
        if (!index) return std::optional<std::size_t>();
        if (seen_[*index]) return fail(duplicate_field(record_.fields[*index].key));
        seen_[*index] = true;
        return index;
    }

    bool takes_whole_value(std::size_t index) const { return record_.fields[index].kind == Kind::value; }

    Result<void> scalar(std::size_t index, Found found) {
        auto slot = read_field(record_.fields[index], std::move(found));
        if (!slot) return std::move(slot).take_error();
        slots_[index] = std::move(*slot);
        return {};
    }

    Result<void> whole(std::size_t index, json&& value) {
        auto slot = read_value_field(record_.fields[index], std::move(value));
        if (!slot) return std::move(slot).take_error();
        slots_[index] = std::move(*slot);
        return {};
    }

    // A member of another key, with what it holds, for a record that keeps them.
    void set_aside(std::string key, Found found) { set_aside_.push_back({std::move(key), std::move(found)}); }

    Result<ReadRecord> finish_members() && {
        if (auto required = check_required(record_, slots_); !required) return std::move(required).take_error();
        return ReadRecord{std::move(slots_), std::move(set_aside_)};
    }

    // After `count` elements, of which the first fields were filled.
    Result<ReadRecord> finish_elements(std::size_t count) && {
        for (std::size_t i = count; i < record_.fields.size(); ++i)
            if (record_.fields[i].presence == Presence::required)
                return fail(invalid_length(count, record_.positional));
        if (count > record_.fields.size()) return fail(invalid_length(count, "fewer elements in array"));
        return ReadRecord{std::move(slots_), {}};
    }

private:
    const Record& record_;
    Slots slots_;
    std::vector<bool> seen_;
    std::vector<SetAsideField> set_aside_;
};

Result<void> fill(RecordFill& record, std::size_t index, const json& value) {
    if (!record.takes_whole_value(index)) return record.scalar(index, found_in(value));
    // Checked before the copy, which would recurse once per level.
    if (nested_deeper_than(value, kMaxJsonNesting)) return fail(too_deeply_nested(record.record().fields[index].key));
    return record.whole(index, json(value));
}

Result<ReadRecord> read_members(const json::object_t& members, RecordFill record) {
    for (const auto& [key, member] : members) {
        auto index = record.key(key);
        if (!index) return std::move(index).take_error();
        if (!*index) {
            if (record.record().keeps_other_keys) record.set_aside(key, found_in(member));
            continue;
        }
        if (auto filled = fill(record, **index, member); !filled) return std::move(filled).take_error();
    }
    return std::move(record).finish_members();
}

Result<ReadRecord> read_elements(const json::array_t& elements, RecordFill record) {
    const auto fields = record.record().fields.size();
    for (std::size_t i = 0; i < elements.size() && i < fields; ++i)
        if (auto filled = fill(record, i, elements[i]); !filled) return std::move(filled).take_error();
    return std::move(record).finish_elements(elements.size());
}

bool reads_arrays(const Record& record) { return !record.positional.empty(); }

// A JSON value assembled from the text pass's events, for a field that keeps
// its value whole. Nested objects keep the last of a repeated key, as a
// parsed value does.
class ValueBuilder {
public:
    void put(json value) { (void)place(std::move(value)); }
    void open(json container) { open_.push_back(place(std::move(container))); }
    void close() { open_.pop_back(); }
    void key(std::string key) { key_ = std::move(key); }
    bool done() const { return open_.empty(); }
    json take() { return std::move(root_); }

private:
    // Where the value now stands: the root, or in the innermost open container.
    json* place(json value) {
        if (open_.empty()) return &(root_ = std::move(value));
        json& container = *open_.back();
        if (!container.is_array()) return &(container[key_] = std::move(value));
        container.push_back(std::move(value));
        return &container.back();
    }

    json root_;
    std::vector<json*> open_;
    std::string key_;
};

// The text pass. Depth 0 is before the record, 1 among its members or
// elements, more inside one of them: there values are only skipped, unless
// the entry's field keeps its value whole, which is then assembled.
class RecordSax final : public json_sax<json> {
public:
    explicit RecordSax(RecordFill& record) : record_(record) {}

    bool null() override { return on_scalar(json(nullptr)); }
    bool boolean(bool value) override { return on_scalar(json(value)); }
    // Only numbers written with a "-" arrive here. A JSON reader has no
    // negative integer zero, so to a field "-0" is the floating-point -0.0,
    // which no unsigned field takes; a value kept whole holds it as 0.
    bool number_integer(number_integer_t value) override { return on_scalar(json(value), value == 0); }
    bool number_unsigned(number_unsigned_t value) override { return on_scalar(json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return on_scalar(json(value)); }
    bool string(string_t& value) override { return on_scalar(json(std::move(value))); }
    // JSON text holds no binary values.
    bool binary(binary_t&) override { return on_scalar(json()); }

    bool start_object(std::size_t) override { return on_open(json::object()); }
    bool start_array(std::size_t) override { return on_open(json::array()); }
    bool end_object() override { return on_close(); }
    bool end_array() override { return on_close(); }

    bool key(string_t& key) override {
        if (depth_ > 1) {
            if (building_) builder_.key(std::move(key));
            return true;
        }
        auto index = record_.key(key);
        if (!index) return refuse(index.error());
        member_field_ = *index;
        key_ = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        fault_ = JsonTextFault::syntax;
        error_ = without_library_tag(error.what());
        return false;
    }

    const std::optional<std::string>& error() const { return error_; }
    JsonTextFault fault() const { return fault_; }
    std::optional<Result<ReadRecord>>& read() { return read_; }

private:
    // The library's message without its "[json.exception.parse_error.101] " tag.
    static std::string without_library_tag(std::string_view what) {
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

    bool check(const Result<void>& filled) { return filled ? true : refuse(filled.error()); }

    // The field of the entry that begins at depth 1: the one its key named,
    // or in an array the one at its position (none past the last).
    std::optional<std::size_t> begin_entry() {
        if (!in_array_) return std::exchange(member_field_, std::nullopt);
        const auto position = elements_++;
        if (position < record_.record().fields.size()) return position;
        return std::nullopt;
    }

    // What an entry without a field holds: kept for a member of a record
    // that keeps other keys, else dropped.
    void set_aside(Found found) {
        if (!in_array_ && record_.record().keeps_other_keys) record_.set_aside(std::move(key_), std::move(found));
    }

    bool on_scalar(json value, bool negative_zero = false) {
        if (building_) {
            builder_.put(std::move(value));
            return true;
        }
        auto found = [&] { return negative_zero ? Found::of_floating(-0.0) : found_in(value); };
        if (depth_ == 0) return refuse(invalid_type(found(), record_.record().expecting));
        if (depth_ > 1) return true;
        const auto field = begin_entry();
        if (!field) {
            set_aside(found());
            return true;
        }
        if (record_.takes_whole_value(*field)) return check(record_.whole(*field, std::move(value)));
        return check(record_.scalar(*field, found()));
    }

    bool on_open(json container) {
        if (building_) {
            // The entry's value opened at depth 1 as level 1, so a container opens at its depth's level.
            if (depth_ > kMaxJsonNesting)
                return refuse(too_deeply_nested(record_.record().fields[building_field_].key));
            builder_.open(std::move(container));
        } else if (depth_ == 0) {
            in_array_ = container.is_array();
            if (in_array_ && !reads_arrays(record_.record()))
                return refuse(invalid_type(found_in(container), record_.record().expecting));
        } else if (depth_ == 1) {
            const auto field = begin_entry();
            if (field && record_.takes_whole_value(*field)) {
                building_ = true;
                building_field_ = *field;
                builder_.open(std::move(container));
            } else if (!field) {
                set_aside(found_in(container));
            } else if (!check(record_.scalar(*field, found_in(container)))) {
                return false;
            }
        }
        ++depth_;
        return true;
    }

    bool on_close() {
        --depth_;
        if (building_) {
            builder_.close();
            if (!builder_.done()) return true;
            building_ = false;
            return check(record_.whole(building_field_, builder_.take()));
        }
        if (depth_ > 0) return true;
        read_ = in_array_ ? std::move(record_).finish_elements(elements_) : std::move(record_).finish_members();
        return *read_ ? true : refuse(read_->error());
    }

    RecordFill& record_;
    std::size_t depth_ = 0;
    bool in_array_ = false;
    std::size_t elements_ = 0;
    std::optional<std::size_t> member_field_;  // the field the last key at depth 1 named
    std::string key_;
    bool building_ = false;
    std::size_t building_field_ = 0;
    ValueBuilder builder_;
    std::optional<Result<ReadRecord>> read_;
    std::optional<std::string> error_;
    JsonTextFault fault_ = JsonTextFault::data;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Result<ReadRecord> read_record(const nlohmann::json& value, const Record& record) {
    if (value.is_object()) return read_members(value.get_ref<const json::object_t&>(), RecordFill(record));
    if (value.is_array() && reads_arrays(record))
        return read_elements(value.get_ref<const json::array_t&>(), RecordFill(record));
    return fail(invalid_type(found_in(value), record.expecting));
}

Result<ReadRecord> read_record_text(std::string_view text, const Record& record, Trailing trailing,
                                    JsonTextFault* fault) {
    auto failed = [fault](JsonTextFault why, std::string error) -> Result<ReadRecord> {
        if (fault) *fault = why;
        return fail(std::move(error));
    };
    // The JSON library would skip a leading byte order mark; it is not white
    // space, so such a text holds no JSON value.
    if (text.starts_with(kByteOrderMark))
        return failed(JsonTextFault::syntax,
                      "parse error at line 1, column 1: syntax error while parsing value - "
                      "a byte order mark is not JSON");
    RecordFill fill(record);
    RecordSax sax(fill);
    const bool parsed = json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json,
                                        /*strict=*/trailing == Trailing::refused);
    if (!parsed || sax.error() || !sax.read())
        return failed(sax.fault(), sax.error().value_or("the text holds no JSON value"));
    return std::move(*sax.read());
}

}  // namespace quenro::json_record
