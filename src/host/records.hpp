#pragma once
// The records the host tools exchange with the front end (and through it with
// the service's agents, whose tool argument names these keys are).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenro {

struct ExecInput {
    std::string command;
    std::optional<std::string> workdir;
    std::optional<std::uint64_t> timeout;  // milliseconds
};

struct ReadFileInput {
    std::string path;
    std::optional<std::uint64_t> offset;
    std::optional<std::uint64_t> limit;
};

struct WriteFileInput {
    std::string path;
    std::string content;
    std::optional<std::string> encoding;
};

struct ListDirInput {
    std::string path;
    std::optional<bool> include_hidden;
};

struct SearchFilesInput {
    std::string path;
    std::string pattern;
    std::optional<std::uint64_t> max_results;
};

struct HostInfo {
    std::string platform;
    std::string hostname;
    std::string os_version;
    std::string workdir;
};

struct ExecOutput {
    std::string stdout_text;
    std::string stderr_text;
    std::int32_t exit_code = 0;
    bool truncated = false;
    bool timed_out = false;
};

struct FileEntry {
    std::string name;
    std::string path;
    bool is_dir = false;
    std::uint64_t size_bytes = 0;
    std::uint64_t modified_unix = 0;
};

struct ListDirOutput {
    std::string path;
    std::vector<FileEntry> entries;
};

struct ReadFileOutput {
    std::string path;
    std::string content;
    std::string encoding;
    std::string mime_type;
    std::uint64_t size_bytes = 0;
    bool truncated = false;
};

struct WriteFileOutput {
    std::string path;
    std::uint64_t bytes_written = 0;
};

struct SearchFilesOutput {
    std::vector<FileEntry> matches;
    bool truncated = false;
};

}  // namespace quenro
