/*
 * Turns tokens and whole JSON values into JSON text, appended to a single output string. Scalars,
 * strings, keys and opening brackets first pass through one separator step, which decides from the
 * stack of open containers and the pending-key flag whether a comma or line break is due. Calls
 * must therefore nest properly: each close needs its open, and in an object a key comes before its
 * value. Floating-point numbers are laid out by a separate function that expects a finite value.
 */
#include "common/json_writer.hpp"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace quenro {

std::string json_float_text(double value) {
    // to_chars without a precision gives the shortest digits that read back
    // to the same value; only their layout is ours to choose.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));

    std::string out;
    if (!scientific.empty() && scientific.front() == '-') {
        out.push_back('-');
        scientific.remove_prefix(1);
    }
    // For 12.5 the text is 1.25e+01, which gives the digits 125 and the exponent 1.
    const auto e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    // value = 0.DIGITS x 10^point: `point` is where the decimal point falls.
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;
    // Whole values: 1000.0 has the digit 1 and point 4, so three zeros and ".0" follow. Zero has
    // point 1 and becomes 0.0.
    if (length <= point && point <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        // The point falls inside the digits: 125 with point 2 gives 12.5.
        out += ".0";
    } else if (0 < point && point <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        // Small fractions: 1e-05 has point -4 and becomes 0.00001, while 1e-06 has point -5 and
        // takes the exponent form.
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (-5 < point && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out += std::to_string(point - 1);
    }
    return out;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // The comma belongs before the key, so this runs before the flag is set; the flag then keeps
    // the value from adding another.
    before_value();
    escape_json_string(name, [this](std::string_view part) { out_.append(part); });
    out_.append(indent_ ? ": " : ":");
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    before_value();
    escape_json_string(text, [this](std::string_view part) { out_.append(part); });
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) { return scalar(value ? "true" : "false"); }

JsonWriter& JsonWriter::null() { return scalar("null"); }

JsonWriter& JsonWriter::floating(double value) {
    return std::isfinite(value) ? scalar(json_float_text(value)) : null();
}

JsonWriter& JsonWriter::value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    struct Level {
        nlohmann::json::const_iterator next, end;
        bool object;
    };
    // Stands in for the call stack. Its iterators point into the argument, which must stay
    // unchanged during the walk.
    std::vector<Level> pending;
    // Writes a scalar, or opens a container and leaves its members pending.
    auto start = [&](const nlohmann::json& item) {
        if (item.is_structured()) {
            item.is_object() ? begin_object() : begin_array();
            pending.push_back({item.cbegin(), item.cend(), item.is_object()});
            return;
        }
        switch (item.type()) {
            case Type::string: string(item.get_ref<const std::string&>()); break;
            case Type::boolean: boolean(item.get<bool>()); break;
            case Type::number_integer: integer(item.get<std::int64_t>()); break;
            case Type::number_unsigned: integer(item.get<std::uint64_t>()); break;
            case Type::number_float: floating(item.get<double>()); break;
            // Binary values never come out of JSON text, and a discarded one is none.
            default: null();
        }
    };
    start(value);
    while (!pending.empty()) {
        auto& level = pending.back();
        if (level.next == level.end) {
            level.object ? end_object() : end_array();
            pending.pop_back();
            continue;
        }
        // Advanced before the member starts, so this level resumes at the following member once a
        // nested container has closed.
        const auto member = level.next++;
        if (level.object) key(member.key());
        start(*member);  // may grow `pending`: `level` is not used after this
    }
    return *this;
}

JsonWriter& JsonWriter::scalar(std::string_view token) {
    before_value();
    out_.append(token);
    return *this;
}

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // Outside any container there is nothing to separate.
    if (empty_.empty()) return;
    if (!empty_.back()) out_.push_back(',');
    empty_.back() = false;
    if (indent_) new_line(empty_.size());
}

JsonWriter& JsonWriter::open(char bracket) {
    // Must precede the push, so that the comma and indentation are those of the enclosing
    // container.
    before_value();
    out_.push_back(bracket);
    empty_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    // Requires an open container, as back() on an empty stack is undefined. After the pop, the
    // stack's size is the opener's level.
    const bool was_empty = empty_.back();
    empty_.pop_back();
    if (indent_ && !was_empty) new_line(empty_.size());
    out_.push_back(bracket);
    return *this;
}

void JsonWriter::new_line(std::size_t level) {
    out_.push_back('\n');
    out_.append(level * indent_, ' ');
}

}  // namespace quenro
