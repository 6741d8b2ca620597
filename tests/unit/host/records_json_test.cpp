/*
 * Pins both directions of the host's JSON boundary: readers that turn a parsed value into an input
 * record, and writers that turn a result record into JSON text. Refusals are compared by their
 * full error text and writer output by whole strings, so a change of wording, key order or spacing
 * fails here. Accepted inputs are checked field by field, in object form and in array form. One
 * test also parses written text back, to show that escaping loses nothing.
 */
#include "host/records_json.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quenro {
namespace {

using nlohmann::json;

struct RefusedCase {
    const char* input;  // JSON text of the `input` value
    const char* error;
};

// A template because each reader returns a result around its own record type; only `ok()` and
// `error()` are needed here. A case that is wrongly accepted ends this call through the ASSERT, so
// later cases of that list go unchecked, while the test goes on to its next list.
template <class Reader>
void expect_refused(Reader reader, std::initializer_list<RefusedCase> cases) {
    for (const auto& c : cases) {
        // `json::parse` throws on malformed text, so each input must be valid JSON that only the
        // reader turns down.
        auto read = reader(json::parse(c.input));
        ASSERT_FALSE(read.ok()) << c.input;
        EXPECT_EQ(read.error(), c.error) << c.input;
    }
}

// Number refusals depend on how the parser stored the value. -1 stays an integer, so its value is
// at fault, while 1e3 is a floating point number and refused by type although it is whole.
// 18446744073709551616 is one more than 64 unsigned bits hold, so it arrives as a floating point
// number too.
TEST(HostRecordReaders, RefuseWithTheJsonReadersTexts) {
    expect_refused(exec_input_from_value, {
        {R"({"command": null})", "invalid type: null, expected a string"},
        {R"({})", "missing field `command`"},
        {R"({"Command": "ls"})", "missing field `command`"},
        {R"([])", "invalid length 0, expected struct ExecInput with 3 elements"},
        {R"(["ls", null, null, 1])", "invalid length 4, expected fewer elements in array"},
        {R"([5])", "invalid type: integer `5`, expected a string"},
        {R"(["ls", "/w", "10"])", "invalid type: string \"10\", expected u64"},
        {R"({"command": "ls", "timeout": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"command": "ls", "timeout": 5.0})", "invalid type: floating point `5.0`, expected u64"},
        {R"({"command": "ls", "timeout": 1e3})", "invalid type: floating point `1000.0`, expected u64"},
        {R"({"command": "ls", "timeout": 2.5})", "invalid type: floating point `2.5`, expected u64"},
        {R"({"command": "ls", "timeout": 18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {R"({"command": "ls", "timeout": 1e-7})", "invalid type: floating point `1e-7`, expected u64"},
        {R"({"command": "ls", "timeout": "10"})", "invalid type: string \"10\", expected u64"},
        {R"({"command": "ls", "timeout": true})", "invalid type: boolean `true`, expected u64"},
        {R"({"command": "ls", "timeout": {}})", "invalid type: map, expected u64"},
        {R"({"command": "ls", "timeout": [1]})", "invalid type: sequence, expected u64"},
        {R"({"command": "ls", "workdir": false})", "invalid type: boolean `false`, expected a string"},
        {R"("ls")", "invalid type: string \"ls\", expected struct ExecInput"},
        {R"("a\"b\n\u0007")", "invalid type: string \"a\\\"b\\n\\u{7}\", expected struct ExecInput"},
        {R"(7)", "invalid type: integer `7`, expected struct ExecInput"},
        {R"(null)", "invalid type: null, expected struct ExecInput"},
        {R"(true)", "invalid type: boolean `true`, expected struct ExecInput"},
        // Keys are judged in byte order, whatever order the text had.
        {R"({"workdir": 5, "timeout": "x", "command": 1})", "invalid type: integer `1`, expected a string"},
        {R"({"workdir": 5, "timeout": "x"})", "invalid type: string \"x\", expected u64"},
        // A wrong present key is reported before a missing one.
        {R"({"workdir": 5})", "invalid type: integer `5`, expected a string"},
    });
    expect_refused(read_file_input_from_value, {
        {R"({"path": "a", "offset": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"path": "a", "limit": 5.0})", "invalid type: floating point `5.0`, expected u64"},
        {R"({"path": "a", "limit": "10"})", "invalid type: string \"10\", expected u64"},
        {R"([])", "invalid length 0, expected struct ReadFileInput with 3 elements"},
    });
    // Two fields are required here, so `{}` names `path`, the first one missing, and a one-element
    // array is too short. The length message still gives the full count of 3, optional element
    // included.
    expect_refused(write_file_input_from_value, {
        {R"({"path": "a"})", "missing field `content`"},
        {R"({})", "missing field `path`"},
        {R"(["a"])", "invalid length 1, expected struct WriteFileInput with 3 elements"},
        {R"(["a", "b", null, null])", "invalid length 4, expected fewer elements in array"},
        {R"({"path": "a", "content": null})", "invalid type: null, expected a string"},
    });
    // Flags are not coerced: neither 1 nor "yes" passes for a boolean.
    expect_refused(list_dir_input_from_value, {
        {R"({"Path": "a"})", "missing field `path`"},
        {R"({"path": "a", "include_hidden": "yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"path": "a", "include_hidden": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"(["a", true, 3])", "invalid length 3, expected fewer elements in array"},
        {R"([])", "invalid length 0, expected struct ListDirInput with 2 elements"},
    });
    // The count is reported as `usize` where the other readers' numbers say `u64`; the two are not
    // interchangeable in these texts.
    expect_refused(search_files_input_from_value, {
        {R"({"path": "a", "pattern": "*", "max_results": -5})", "invalid value: integer `-5`, expected usize"},
        {R"({"path": "a", "pattern": "*", "max_results": 1.5})", "invalid type: floating point `1.5`, expected usize"},
        {R"({"path": "a"})", "missing field `pattern`"},
        {R"(["a"])", "invalid length 1, expected struct SearchFilesInput with 3 elements"},
        {R"({"path": "a", "pattern": "*", "max_results": "3"})", "invalid type: string \"3\", expected usize"},
    });
}

TEST(HostRecordReaders, ObjectAndArrayFormsReadTheSameRecord) {
    // Absent, null and left-off trailing elements must all read as unset. In the last text
    // `COMMAND` holds a number, which would be refused under `command`; it passes because key
    // matching is case-sensitive and unknown keys are ignored.
    const char* same_exec[] = {
        R"({"command": "ls"})",
        R"({"command": "ls", "workdir": null, "timeout": null})",
        R"(["ls"])",
        R"(["ls", null])",
        R"(["ls", null, null])",
        R"({"command": "ls", "extra": {"nested": [1, {"deep": null}]}, "COMMAND": 3})",
    };
    for (const char* text : same_exec) {
        auto read = exec_input_from_value(json::parse(text));
        ASSERT_TRUE(read.ok()) << text << ": " << read.error();
        EXPECT_EQ(read->command, "ls") << text;
        EXPECT_FALSE(read->workdir) << text;
        EXPECT_FALSE(read->timeout) << text;
    }

    // The largest unsigned 64-bit value must arrive exactly; a detour through a double would round
    // it to 2^64.
    auto full = exec_input_from_value(json::parse(R"(["run \"x\"", "/w", 18446744073709551615])"));
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->command, "run \"x\"");
    EXPECT_EQ(full->workdir, "/w");
    EXPECT_EQ(full->timeout, std::numeric_limits<std::uint64_t>::max());

    // Zero is a given value and must reach the record unchanged, not be refused or taken for an
    // absent limit.
    auto zero = search_files_input_from_value(json::parse(R"({"path": "a", "pattern": "*.txt", "max_results": 0})"));
    ASSERT_TRUE(zero.ok()) << zero.error();
    EXPECT_EQ(zero->max_results, 0u);

    auto hidden_null = list_dir_input_from_value(json::parse(R"({"path": "a", "include_hidden": null})"));
    ASSERT_TRUE(hidden_null.ok()) << hidden_null.error();
    EXPECT_FALSE(hidden_null->include_hidden);

    // Empty content is present content: it must not be reported as a missing field.
    auto write = write_file_input_from_value(json::parse(R"(["p", "", "base64"])"));
    ASSERT_TRUE(write.ok()) << write.error();
    EXPECT_EQ(write->content, "");
    EXPECT_EQ(write->encoding, "base64");

    auto read_file = read_file_input_from_value(json::parse(R"({"limit": 7, "path": "p", "offset": 0})"));
    ASSERT_TRUE(read_file.ok()) << read_file.error();
    EXPECT_EQ(read_file->offset, 0u);
    EXPECT_EQ(read_file->limit, 7u);
}

TEST(HostRecordWriters, WriteCompactFieldsInDeclarationOrder) {
    EXPECT_EQ(host_info_to_json({"linux", "box", "Linux 6.1", "/home/u"}),
              R"({"platform":"linux","hostname":"box","os_version":"Linux 6.1","workdir":"/home/u"})");
    EXPECT_EQ(exec_output_to_json({"out", "err", -1, true, false}),
              R"({"stdout":"out","stderr":"err","exit_code":-1,"truncated":true,"timed_out":false})");
    // The lowest 32-bit exit code must keep its sign and all digits. Both flags are the reverse of
    // the previous case, so a writer that swapped or fixed them would fail one of the two.
    EXPECT_EQ(exec_output_to_json({"", "", std::numeric_limits<std::int32_t>::min(), false, true}),
              R"({"stdout":"","stderr":"","exit_code":-2147483648,"truncated":false,"timed_out":true})");
    // The size is the unsigned 64-bit maximum, which would come out as -1 if written through a
    // signed type.
    const FileEntry old_file{"a.txt", "/h/a.txt", false, 18446744073709551615ull, 0};
    const FileEntry folder{"d", "/h/d", true, 0, 1700000000};
    EXPECT_EQ(file_entry_to_json(old_file),
              R"({"name":"a.txt","path":"/h/a.txt","is_dir":false,"size_bytes":18446744073709551615,"modified_unix":0})");
    // No entries must give an empty array, not null or a missing key.
    EXPECT_EQ(list_dir_output_to_json({"/h", {}}), R"({"path":"/h","entries":[]})");
    // Entries inside a list must be spelled exactly as `file_entry_to_json` spells them alone, in
    // the given order.
    EXPECT_EQ(list_dir_output_to_json({"/h", {old_file, folder}}),
              R"({"path":"/h","entries":[)" + file_entry_to_json(old_file) + "," + file_entry_to_json(folder) + "]}");
    EXPECT_EQ(search_files_output_to_json({{folder}, true}),
              R"({"matches":[)" + file_entry_to_json(folder) + R"(],"truncated":true})");
    EXPECT_EQ(search_files_output_to_json({{}, false}), R"({"matches":[],"truncated":false})");
    EXPECT_EQ(read_file_output_to_json({"/h/a", "hi", "utf8", "text/plain", 2, false}),
              R"({"path":"/h/a","content":"hi","encoding":"utf8","mime_type":"text/plain","size_bytes":2,"truncated":false})");
    EXPECT_EQ(write_file_output_to_json({"/h/a", 12}), R"({"path":"/h/a","bytes_written":12})");
}

TEST(HostRecordWriters, TextsKeepEveryCharacterThroughTheEscapes) {
    std::string every_control;
    // Starts at 0, so the text begins with a NUL byte; a writer that treated it as a C string
    // would write nothing.
    for (int c = 0; c < 0x20; ++c) every_control.push_back(static_cast<char>(c));
    // The third text holds UTF-8 characters of two, three and four bytes.
    const std::string texts[] = {
        every_control,
        "quote \" backslash \\ slash / del \x7f",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\xA5",
        "",
    };
    for (const auto& text : texts) {
        const auto written = exec_output_to_json({text, "", 0, false, false});
        // The control text contains a raw newline, which must leave as an escape so that the
        // output stays on one line.
        EXPECT_EQ(written.find('\n'), std::string::npos);
        // Parsing back accepts any valid escape for a character; the exact spelling is fixed by
        // the comparison below the loop.
        EXPECT_EQ(json::parse(written).at("stdout").get<std::string>(), text);
    }
    EXPECT_EQ(exec_output_to_json({"a\"\\\n\t\x01\x1f\xC3\xA9", "", 0, false, false}),
              R"({"stdout":"a\"\\\n\t\u0001\u001f)" "\xC3\xA9" R"(","stderr":"","exit_code":0,"truncated":false,"timed_out":false})");
}

}  // namespace
}  // namespace quenro
