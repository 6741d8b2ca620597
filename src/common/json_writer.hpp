#pragma once
// The program's one way of writing JSON text: command answers, control API
// bodies, heartbeat bodies and the files it keeps. Tokens go straight into
// the text, without building a JSON value first; a JSON value that the
// program holds anyway (heartbeat fields) is written by the same rules.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/utf8.hpp"

namespace quenro {

// Hands `text` to `append(std::string_view)` as a JSON string literal: the
// standard escapes for '"', '\\' and the control characters below U+0020,
// every other character as UTF-8 unchanged. Bytes that are not UTF-8 come
// out as U+FFFD, so what is written is always valid JSON text.
template <class Append>
void escape_json_string(std::string_view text, Append&& append) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    append(std::string_view("\""));
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t next = i;
            const char32_t decoded = decode_utf8_at(text, next);
            const bool written_replacement = next - i == 3 && text.substr(i, 3) == kReplacement;
            if (decoded == 0xFFFD && !written_replacement) {
                if (i > run) append(text.substr(run, i - run));
                append(kReplacement);
                run = next;
            }
            i = next;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (i > run) append(text.substr(run, i - run));
        run = ++i;
        switch (c) {
            case '"': append(std::string_view("\\\"")); break;
            case '\\': append(std::string_view("\\\\")); break;
            case '\b': append(std::string_view("\\b")); break;
            case '\f': append(std::string_view("\\f")); break;
            case '\n': append(std::string_view("\\n")); break;
            case '\r': append(std::string_view("\\r")); break;
            case '\t': append(std::string_view("\\t")); break;
            default: {
                const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                append(std::string_view(escape, sizeof escape));
            }
        }
    }
    if (run < text.size()) append(text.substr(run));
    append(std::string_view("\""));
}

// The shortest decimal text that reads back to the same finite value, in the
// JSON reader's own style: plain digits with a ".0" kept on whole values
// (1000.0) while the decimal point stays within 16 digits, exponent form
// beyond (1e16, 1.8446744073709552e19, 1e-7).
std::string json_float_text(double value);

// Writes one JSON value token by token and puts the commas (and, indented,
// the line breaks) between members and elements itself.
//
// Compact (the default): no blanks and no line breaks. Indented: every member
// and element on a line of its own, `indent` blanks deeper per level, a blank
// after each key's colon, the closing bracket on a line at its opener's level,
// an empty object or array as {} or [].
class JsonWriter {
public:
    JsonWriter() = default;
    explicit JsonWriter(unsigned indent) : indent_(indent) {}

    JsonWriter& begin_object() { return open('{'); }
    JsonWriter& end_object() { return close('}'); }
    JsonWriter& begin_array() { return open('['); }
    JsonWriter& end_array() { return close(']'); }
    // The next member's key; its value is the next token written.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    template <std::integral Integer>
    JsonWriter& integer(Integer value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return scalar(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // JSON has no text for NaN or the infinities; they are written as null.
    JsonWriter& floating(double value);
    // A whole JSON value, objects in their map's order (sorted keys). Walks
    // without recursing, so no nesting depth can exhaust the stack.
    JsonWriter& value(const nlohmann::json& value);
    // Text that already is one whole JSON value, written as it stands: for
    // answers another part wrote and the caller has checked.
    JsonWriter& json(std::string_view checked_text) { return scalar(checked_text); }

    // `items` as an array, each element written by `write_item(writer, item)`.
    template <class Items, class WriteItem>
    JsonWriter& array(const Items& items, WriteItem&& write_item) {
        begin_array();
        for (const auto& item : items) write_item(*this, item);
        return end_array();
    }

    const std::string& text() const& { return out_; }
    std::string text() && { return std::move(out_); }

private:
    JsonWriter& scalar(std::string_view token);
    void before_value();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    void new_line(std::size_t level);

    std::string out_;
    unsigned indent_ = 0;
    std::vector<bool> empty_;  // per open container: nothing written in it yet
    bool after_key_ = false;
};

// The text that `write(JsonWriter&)` writes, compact.
template <class Write>
std::string json_text(Write&& write) {
    JsonWriter out;
    write(out);
    return std::move(out).text();
}

}  // namespace quenro
