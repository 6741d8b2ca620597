#include "host/records_json.hpp"

#include "common/json_record.hpp"
#include "common/json_writer.hpp"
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
Result<Slots> read_by_key(const nlohmann::json::object_t& members, const Record& record) {
    Slots slots(record.fields.size());
    for (const auto& [key, member] : members) {
        const auto index = json_record::field_index(record, key);
        if (!index) continue;
        auto slot = json_record::read_field(record.fields[*index], json_record::found_in(member));
        if (!slot) return std::move(slot).take_error();
        slots[*index] = std::move(*slot);
    }
    if (auto required = json_record::check_required(record, slots); !required) return std::move(required).take_error();
    return slots;
}

// Element i is field i; optional fields at the end may be left out.
Result<Slots> read_by_position(const nlohmann::json::array_t& elements, const Record& record) {
    Slots slots(record.fields.size());
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i >= elements.size()) {
            if (record.fields[i].presence == Presence::required)
                return fail(json_record::invalid_length(i, record.positional));
            continue;
        }
        auto slot = json_record::read_field(record.fields[i], json_record::found_in(elements[i]));
        if (!slot) return std::move(slot).take_error();
        slots[i] = std::move(*slot);
    }
    if (elements.size() > record.fields.size())
        return fail(json_record::invalid_length(elements.size(), "fewer elements in array"));
    return slots;
}

Result<Slots> read_host_record(const nlohmann::json& value, const Record& record) {
    if (value.is_object()) return read_by_key(value.get_ref<const nlohmann::json::object_t&>(), record);
    if (value.is_array()) return read_by_position(value.get_ref<const nlohmann::json::array_t&>(), record);
    return fail(json_record::invalid_type(json_record::found_in(value), record.expecting));
}

template <class Sink>
void write_file_entry(JsonOut<Sink>& out, const FileEntry& entry) {
    JsonObject object(out);
    object.key("name").string(entry.name);
    object.key("path").string(entry.path);
    object.key("is_dir").boolean(entry.is_dir);
    object.key("size_bytes").integer(entry.size_bytes);
    object.key("modified_unix").integer(entry.modified_unix);
    object.end();
}

template <class Sink>
void write_file_entries(JsonOut<Sink>& out, const std::vector<FileEntry>& entries) {
    write_json_array(out, entries, [](JsonOut<Sink>& o, const FileEntry& entry) { write_file_entry(o, entry); });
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

std::string host_info_to_json(const HostInfo& info) {
    return json_text([&](auto& out) {
        JsonObject object(out);
        object.key("platform").string(info.platform);
        object.key("hostname").string(info.hostname);
        object.key("os_version").string(info.os_version);
        object.key("workdir").string(info.workdir);
        object.end();
    });
}

std::string exec_output_to_json(const ExecOutput& output) {
    return json_text([&](auto& out) {
        JsonObject object(out);
        object.key("stdout").string(output.stdout_text);
        object.key("stderr").string(output.stderr_text);
        object.key("exit_code").integer(output.exit_code);
        object.key("truncated").boolean(output.truncated);
        object.key("timed_out").boolean(output.timed_out);
        object.end();
    });
}

std::string list_dir_output_to_json(const ListDirOutput& output) {
    return json_text([&](auto& out) {
        JsonObject object(out);
        object.key("path").string(output.path);
        write_file_entries(object.key("entries"), output.entries);
        object.end();
    });
}

std::string read_file_output_to_json(const ReadFileOutput& output) {
    return json_text([&](auto& out) {
        JsonObject object(out);
        object.key("path").string(output.path);
        object.key("content").string(output.content);
        object.key("encoding").string(output.encoding);
        object.key("mime_type").string(output.mime_type);
        object.key("size_bytes").integer(output.size_bytes);
        object.key("truncated").boolean(output.truncated);
        object.end();
    });
}

std::string write_file_output_to_json(const WriteFileOutput& output) {
    return json_text([&](auto& out) {
        JsonObject object(out);
        object.key("path").string(output.path);
        object.key("bytes_written").integer(output.bytes_written);
        object.end();
    });
}

std::string search_files_output_to_json(const SearchFilesOutput& output) {
    return json_text([&](auto& out) {
        JsonObject object(out);
        write_file_entries(object.key("matches"), output.matches);
        object.key("truncated").boolean(output.truncated);
        object.end();
    });
}

std::string file_entry_to_json(const FileEntry& entry) {
    return json_text([&](auto& out) { write_file_entry(out, entry); });
}

}  // namespace quenro
