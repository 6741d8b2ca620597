#pragma once
// Compact JSON text written straight into a sink, without building a JSON
// value first. Every answer record of the program goes through JsonOut, so a
// command answer and an HTTP body carry the same bytes for the same record;
// only the sink differs.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quenro {

// Hands `text` to `append(std::string_view)` as a JSON string literal: the
// standard escapes for '"', '\\' and the control characters below U+0020,
// every other byte (UTF-8 included) unchanged.
template <class Append>
void escape_json_string(std::string_view text, Append&& append) {
    static constexpr char kHex[] = "0123456789abcdef";
    append(std::string_view("\""));
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        if (i > run) append(text.substr(run, i - run));
        run = i + 1;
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

// A sink over a string: appending cannot fail.
struct StringSink {
    std::string& out;
    bool append(std::string_view text) {
        out.append(text);
        return true;
    }
    std::string failure_text() const { return {}; }
};

// Writes JSON tokens into `Sink` (anything with `bool append(std::string_view)`
// and `std::string failure_text()`). After the sink's first refusal every
// further write is skipped and `result` reports the sink's text.
template <class Sink>
class JsonOut {
public:
    explicit JsonOut(Sink& sink) : sink_(sink) {}

    JsonOut& raw(std::string_view text) {
        if (ok_ && !text.empty()) ok_ = sink_.append(text);
        return *this;
    }
    JsonOut& string(std::string_view text) {
        escape_json_string(text, [this](std::string_view part) { raw(part); });
        return *this;
    }
    JsonOut& boolean(bool value) { return raw(value ? "true" : "false"); }
    JsonOut& null() { return raw("null"); }
    template <class Integer>
    JsonOut& integer(Integer value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // JSON has no text for NaN or the infinities; they are written as null.
    JsonOut& floating(double value) { return std::isfinite(value) ? raw(json_float_text(value)) : null(); }

    Result<void> result() const {
        if (ok_) return {};
        return fail(sink_.failure_text());
    }

private:
    Sink& sink_;
    bool ok_ = true;
};

// The members of one object with the commas between them; `name` is one of
// the program's own ASCII key names, which need no escaping.
template <class Sink>
class JsonObject {
public:
    explicit JsonObject(JsonOut<Sink>& out) : out_(out) { out_.raw("{"); }
    JsonOut<Sink>& key(std::string_view name) {
        out_.raw(first_ ? "\"" : ",\"").raw(name).raw("\":");
        first_ = false;
        return out_;
    }
    void end() { out_.raw("}"); }

private:
    JsonOut<Sink>& out_;
    bool first_ = true;
};

// `items` as a JSON array, each element written by `write_item(out, item)`.
template <class Sink, class Items, class WriteItem>
void write_json_array(JsonOut<Sink>& out, const Items& items, WriteItem&& write_item) {
    out.raw("[");
    bool first = true;
    for (const auto& item : items) {
        if (!first) out.raw(",");
        first = false;
        write_item(out, item);
    }
    out.raw("]");
}

// Runs `write(JsonOut<StringSink>&)` and answers the finished text.
template <class Write>
std::string json_text(Write&& write) {
    std::string text;
    StringSink sink{text};
    JsonOut<StringSink> out(sink);
    write(out);
    return text;
}

}  // namespace quenro
