#pragma once
// The host tool records in JSON: request readers (from the command's `input`
// argument or from a JSON value) and compact answer writers.

#include <string>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "host/records.hpp"
#include "shell/invocation.hpp"

namespace quenro {

// From a JSON value: an object read by key (visited in byte order of the
// keys, unknown keys ignored) or an array read by position; the error is the
// JSON reader's text.
Result<ExecInput> exec_input_from_value(const nlohmann::json& value);
Result<ReadFileInput> read_file_input_from_value(const nlohmann::json& value);
Result<WriteFileInput> write_file_input_from_value(const nlohmann::json& value);
Result<ListDirInput> list_dir_input_from_value(const nlohmann::json& value);
Result<SearchFilesInput> search_files_input_from_value(const nlohmann::json& value);

// From the invocation's argument `input`; failures are the shell's
// invalid-arguments text naming `input` and the command.
Result<ExecInput> exec_input_from_arg(const shell::Invocation& invocation);
Result<ReadFileInput> read_file_input_from_arg(const shell::Invocation& invocation);
Result<WriteFileInput> write_file_input_from_arg(const shell::Invocation& invocation);
Result<ListDirInput> list_dir_input_from_arg(const shell::Invocation& invocation);
Result<SearchFilesInput> search_files_input_from_arg(const shell::Invocation& invocation);

// Compact JSON, every field in declaration order.
std::string host_info_to_json(const HostInfo& info);
std::string exec_output_to_json(const ExecOutput& output);
std::string list_dir_output_to_json(const ListDirOutput& output);
std::string read_file_output_to_json(const ReadFileOutput& output);
std::string write_file_output_to_json(const WriteFileOutput& output);
std::string search_files_output_to_json(const SearchFilesOutput& output);
std::string file_entry_to_json(const FileEntry& entry);

}  // namespace quenro
