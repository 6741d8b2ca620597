#include "host/search.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/display_path.hpp"
#include "common/unicode_lower.hpp"
#include "common/unicode_trim.hpp"
#include "common/utf8.hpp"
#include "host/file_entry.hpp"
#include "host/path_guard.hpp"
#include "common/wildcard.hpp"
#include "platform/directory_reader.hpp"

namespace quenro {

namespace {

constexpr std::uint64_t kDefaultMaxResults = 100;
constexpr std::uint64_t kMaxResultsCap = 1'000;
constexpr std::uint64_t kMaxVisitedEntries = 200'000;

// Folders never entered: every dot folder, and build and package caches.
// Compared exactly, letter case included.
bool is_skipped_search_dir(platform::NativeName name) {
    static const std::array<platform::NativeName, 3> skipped = {
#ifdef _WIN32
        L"target", L"__pycache__", L"node_modules"
#else
        "target", "__pycache__", "node_modules"
#endif
    };
    if (!name.empty() && name.front() == '.') return true;
    return std::find(skipped.begin(), skipped.end(), name) != skipped.end();
}

// The entry's name as UTF-8 text without a copy when it already is valid.
class NameText {
public:
    std::string_view of(platform::NativeName name) {
#ifdef _WIN32
        buffer_ = entry_name_text(name);
        return buffer_;
#else
        if (is_valid_utf8(name)) return name;
        buffer_ = utf8_lossy(name);
        return buffer_;
#endif
    }

private:
    std::string buffer_;
};

}  // namespace

Result<SearchFilesOutput> host_search_files(SearchFilesInput input) {
    auto start = resolve_guarded_path(input.path);
    if (!start) return std::move(start).take_error();
    const std::uint64_t max_results =
        std::clamp<std::uint64_t>(input.max_results.value_or(kDefaultMaxResults), 1, kMaxResultsCap);
    if (trim_unicode_whitespace(input.pattern).empty()) return fail("pattern is required");

    std::u32string pattern;
    unicode_lower_code_points(input.pattern, pattern);

    SearchFilesOutput output;
    std::vector<std::filesystem::path> stack{std::move(*start)};
    std::uint64_t visited = 0;
    std::u32string lowered;
    NameText name_text;
    bool stopped = false;
    while (!stack.empty() && !stopped) {
        const std::filesystem::path folder = std::move(stack.back());
        stack.pop_back();
        auto reader = platform::DirectoryReader::open(folder);
        if (!reader) continue;
        while (reader->next()) {
            if (++visited > kMaxVisitedEntries) {
                stopped = true;
                break;
            }
            const platform::NativeName name = reader->name();
            if (reader->is_folder()) {
                if (is_skipped_search_dir(name)) continue;
                std::filesystem::path child = join_entry(folder, name);
                // Each folder is checked before it is entered, so the walk
                // never reaches into credential folders.
                if (resolve_guarded_path(display_path(child)).ok()) stack.push_back(std::move(child));
                continue;
            }
            const std::string_view text = name_text.of(name);
            unicode_lower_code_points(text, lowered);
            if (!wildcard_match<char32_t>(lowered, pattern, U'?')) continue;
            const auto meta = reader->metadata();
            if (!meta) continue;
            FileEntry entry;
            entry.name = std::string(text);
            entry.path = display_path(join_entry(folder, name));
            entry.is_dir = false;
            entry.size_bytes = meta->size_bytes;
            entry.modified_unix = meta->modified_unix;
            output.matches.push_back(std::move(entry));
        }
    }

    sort_search_matches(output.matches);
    output.truncated = stopped;
    if (output.matches.size() > max_results) {
        output.matches.resize(max_results);
        output.truncated = true;
    }
    return output;
}

}  // namespace quenro
