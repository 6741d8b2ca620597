#include "host/records_json.hpp"

#include "common/json_record.hpp"
#include "common/json_writer.hpp"
#include "common/record_reader.hpp"
#include "shell/arguments.hpp"

namespace quenro {

namespace {

using json_record::Field;
using json_record::Kind;
using json_record::Presence;
using json_record::Record;
using json_record::Slots;

constexpr Field kExecFields[] = {
    {"command", Kind::text, Presence::required},
    {"workdir", Kind::text, Presence::optional},
    {"timeout", Kind::u64, Presence::optional},
};
constexpr Field kReadFileFields[] = {
    {"path", Kind::text, Presence::required},
    {"offset", Kind::u64, Presence::optional},
    {"limit", Kind::u64, Presence::optional},
};
constexpr Field kWriteFileFields[] = {
    {"path", Kind::text, Presence::required},
    {"content", Kind::text, Presence::required},
    {"encoding", Kind::text, Presence::optional},
};
constexpr Field kListDirFields[] = {
    {"path", Kind::text, Presence::required},
    {"include_hidden", Kind::boolean, Presence::optional},
};
constexpr Field kSearchFilesFields[] = {
    {"path", Kind::text, Presence::required},
    {"pattern", Kind::text, Presence::required},
    {"max_results", Kind::usize, Presence::optional},
};

constexpr Record kExecInput{"struct ExecInput", "struct ExecInput with 3 elements", kExecFields};
constexpr Record kReadFileInput{"struct ReadFileInput", "struct ReadFileInput with 3 elements", kReadFileFields};
constexpr Record kWriteFileInput{"struct WriteFileInput", "struct WriteFileInput with 3 elements", kWriteFileFields};
constexpr Record kListDirInput{"struct ListDirInput", "struct ListDirInput with 2 elements", kListDirFields};
constexpr Record kSearchFilesInput{"struct SearchFilesInput", "struct SearchFilesInput with 3 elements",
                                   kSearchFilesFields};

// An object is visited in its map's order, which is byte order of the keys,
// so of several wrong keys the first in that order is reported.
Result<Slots> read_host_record(const nlohmann::json& value, const Record& record) {
    auto read = json_record::read_record(value, record);
    if (!read) return std::move(read).take_error();
    return std::move(read->slots);
}

JsonWriter& write(JsonWriter& out, const FileEntry& entry) {
    return out.begin_object()
        .key("name").string(entry.name)
        .key("path").string(entry.path)
        .key("is_dir").boolean(entry.is_dir)
        .key("size_bytes").integer(entry.size_bytes)
        .key("modified_unix").integer(entry.modified_unix)
        .end_object();
}

JsonWriter& write(JsonWriter& out, const std::vector<FileEntry>& entries) {
    return out.array(entries, [](JsonWriter& o, const FileEntry& entry) { write(o, entry); });
}

JsonWriter& write(JsonWriter& out, const HostInfo& info) {
    return out.begin_object()
        .key("platform").string(info.platform)
        .key("hostname").string(info.hostname)
        .key("os_version").string(info.os_version)
        .key("workdir").string(info.workdir)
        .end_object();
}

JsonWriter& write(JsonWriter& out, const ExecOutput& output) {
    return out.begin_object()
        .key("stdout").string(output.stdout_text)
        .key("stderr").string(output.stderr_text)
        .key("exit_code").integer(output.exit_code)
        .key("truncated").boolean(output.truncated)
        .key("timed_out").boolean(output.timed_out)
        .end_object();
}

JsonWriter& write(JsonWriter& out, const ListDirOutput& output) {
    out.begin_object().key("path").string(output.path);
    write(out.key("entries"), output.entries);
    return out.end_object();
}

JsonWriter& write(JsonWriter& out, const ReadFileOutput& output) {
    return out.begin_object()
        .key("path").string(output.path)
        .key("content").string(output.content)
        .key("encoding").string(output.encoding)
        .key("mime_type").string(output.mime_type)
        .key("size_bytes").integer(output.size_bytes)
        .key("truncated").boolean(output.truncated)
        .end_object();
}

JsonWriter& write(JsonWriter& out, const WriteFileOutput& output) {
    return out.begin_object()
        .key("path").string(output.path)
        .key("bytes_written").integer(output.bytes_written)
        .end_object();
}

JsonWriter& write(JsonWriter& out, const SearchFilesOutput& output) {
    out.begin_object();
    write(out.key("matches"), output.matches);
    return out.key("truncated").boolean(output.truncated).end_object();
}

}  // namespace

Result<ExecInput> exec_input_from_value(const nlohmann::json& value) {
    auto slots = read_host_record(value, kExecInput);
    if (!slots) return std::move(slots).take_error();
    auto& s = *slots;
    return ExecInput{json_record::take_text(s[0]), json_record::take_optional_text(s[1]),
                     json_record::optional_unsigned(s[2])};
}

Result<ReadFileInput> read_file_input_from_value(const nlohmann::json& value) {
    auto slots = read_host_record(value, kReadFileInput);
    if (!slots) return std::move(slots).take_error();
    auto& s = *slots;
    return ReadFileInput{json_record::take_text(s[0]), json_record::optional_unsigned(s[1]),
                         json_record::optional_unsigned(s[2])};
}

Result<WriteFileInput> write_file_input_from_value(const nlohmann::json& value) {
    auto slots = read_host_record(value, kWriteFileInput);
    if (!slots) return std::move(slots).take_error();
    auto& s = *slots;
    return WriteFileInput{json_record::take_text(s[0]), json_record::take_text(s[1]),
                          json_record::take_optional_text(s[2])};
}

Result<ListDirInput> list_dir_input_from_value(const nlohmann::json& value) {
    auto slots = read_host_record(value, kListDirInput);
    if (!slots) return std::move(slots).take_error();
    auto& s = *slots;
    return ListDirInput{json_record::take_text(s[0]), json_record::optional_boolean(s[1])};
}

Result<SearchFilesInput> search_files_input_from_value(const nlohmann::json& value) {
    auto slots = read_host_record(value, kSearchFilesInput);
    if (!slots) return std::move(slots).take_error();
    auto& s = *slots;
    return SearchFilesInput{json_record::take_text(s[0]), json_record::take_text(s[1]),
                            json_record::optional_unsigned(s[2])};
}

Result<ExecInput> exec_input_from_arg(const shell::Invocation& invocation) {
    return shell::read_argument(invocation, "input", exec_input_from_value);
}
Result<ReadFileInput> read_file_input_from_arg(const shell::Invocation& invocation) {
    return shell::read_argument(invocation, "input", read_file_input_from_value);
}
Result<WriteFileInput> write_file_input_from_arg(const shell::Invocation& invocation) {
    return shell::read_argument(invocation, "input", write_file_input_from_value);
}
Result<ListDirInput> list_dir_input_from_arg(const shell::Invocation& invocation) {
    return shell::read_argument(invocation, "input", list_dir_input_from_value);
}
Result<SearchFilesInput> search_files_input_from_arg(const shell::Invocation& invocation) {
    return shell::read_argument(invocation, "input", search_files_input_from_value);
}

std::string host_info_to_json(const HostInfo& info) { return json_text([&](JsonWriter& out) { write(out, info); }); }
std::string exec_output_to_json(const ExecOutput& output) { return json_text([&](JsonWriter& out) { write(out, output); }); }
std::string list_dir_output_to_json(const ListDirOutput& output) { return json_text([&](JsonWriter& out) { write(out, output); }); }
std::string read_file_output_to_json(const ReadFileOutput& output) { return json_text([&](JsonWriter& out) { write(out, output); }); }
std::string write_file_output_to_json(const WriteFileOutput& output) { return json_text([&](JsonWriter& out) { write(out, output); }); }
std::string search_files_output_to_json(const SearchFilesOutput& output) { return json_text([&](JsonWriter& out) { write(out, output); }); }
std::string file_entry_to_json(const FileEntry& entry) { return json_text([&](JsonWriter& out) { write(out, entry); }); }

}  // namespace quenro
