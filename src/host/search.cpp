#include "host/search.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/display_path.hpp"
#include "common/unicode_lower.hpp"
#include "common/unicode_trim.hpp"
#include "common/utf8.hpp"
#include "host/credential_blocklist.hpp"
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

// A folder waiting to be entered, named within the folder that listed it.
struct WaitingFolder {
    platform::NativePath name;
    CredentialTrail trail;
};

// A listed folder whose subfolders wait. Its reader is held so that they are
// opened by name below it: the path above is never walked again, so the
// cost grows with the number of entries, not with the depth of the tree.
struct ListedFolder {
    platform::NativePath path;
    std::optional<platform::DirectoryReader> reader;
    std::vector<WaitingFolder> subfolders;  // in listing order; the last is entered first
};

// Listed folders whose readers stay open; above this the oldest is let go
// and its subfolders are opened by their paths.
constexpr std::size_t kHeldReaders = 128;

class SearchWalk {
public:
    SearchWalk(const std::u32string& pattern, SearchFilesOutput& output) : pattern_(pattern), output_(output) {}

    // Walks the tree below `start`, which passed the guard; false when it
    // stopped at the entry limit.
    bool run(const std::filesystem::path& start) {
        auto reader = platform::DirectoryReader::open(start);
        if (!reader) return true;
        enter(start.native(), std::move(*reader), credential_trail_of(start));
        while (!stopped_ && !folders_.empty()) {
            ListedFolder& parent = folders_.back();
            if (parent.subfolders.empty()) {
                leave_last();
                continue;
            }
            WaitingFolder next = std::move(parent.subfolders.back());
            parent.subfolders.pop_back();
            platform::NativePath path = join_entry_text(parent.path, next.name);
            auto opened = parent.reader ? parent.reader->open_folder(next.name, path)
                                        : platform::DirectoryReader::open_folder_at(path);
            if (parent.subfolders.empty()) leave_last();
            if (opened) enter(std::move(path), std::move(*opened), next.trail);
        }
        return !stopped_;
    }

private:
    // Matches the folder's files in the system's order and notes its
    // subfolders, each judged as the guard judges the joined path: links are
    // files here, so the folder lies inside the start and only the
    // credential blocklist can refuse it.
    void enter(platform::NativePath path, platform::DirectoryReader reader, const CredentialTrail& trail) {
        ListedFolder folder{std::move(path), std::nullopt, {}};
        while (reader.next()) {
            if (++visited_ > kMaxVisitedEntries) {
                stopped_ = true;
                return;
            }
            const platform::NativeName name = reader.name();
            if (reader.is_folder()) {
                if (is_skipped_search_dir(name)) continue;
                const std::string_view text = name_text_.of(name);
                // The guard trims a path's text, so a name's trailing blanks
                // have never counted for the folder itself.
                if (entry_touches_credential_material(trail, trim_trailing_unicode_whitespace(text))) continue;
                folder.subfolders.push_back({platform::NativePath(name),
                                             credential_trail_below(trail, text)});
                continue;
            }
            match_file(folder.path, reader);
        }
        if (folder.subfolders.empty()) return;
        folder.reader = std::move(reader);
        folders_.push_back(std::move(folder));
        if (++held_ > kHeldReaders) let_go_oldest_reader();
    }

    void match_file(const platform::NativePath& folder, platform::DirectoryReader& reader) {
        const platform::NativeName name = reader.name();
        const std::string_view text = name_text_.of(name);
        unicode_lower_code_points(text, lowered_);
        if (!wildcard_match<char32_t>(lowered_, pattern_, U'?')) return;
        const auto meta = reader.metadata();
        if (!meta) return;
        FileEntry entry;
        entry.name = std::string(text);
        entry.path = display_path(join_entry_text(folder, name));
        entry.is_dir = false;
        entry.size_bytes = meta->size_bytes;
        entry.modified_unix = meta->modified_unix;
        output_.matches.push_back(std::move(entry));
    }

    void leave_last() {
        if (folders_.back().reader) --held_;
        folders_.pop_back();
        oldest_held_ = std::min(oldest_held_, folders_.size());
    }

    void let_go_oldest_reader() {
        while (!folders_[oldest_held_].reader) ++oldest_held_;
        folders_[oldest_held_].reader.reset();
        --held_;
    }

    const std::u32string& pattern_;
    SearchFilesOutput& output_;
    std::vector<ListedFolder> folders_;
    std::size_t held_ = 0;
    std::size_t oldest_held_ = 0;  // no folder below it holds a reader
    std::uint64_t visited_ = 0;
    bool stopped_ = false;
    std::u32string lowered_;
    NameText name_text_;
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
    const bool walked_whole = SearchWalk(pattern, output).run(*start);

    sort_search_matches(output.matches);
    output.truncated = !walked_whole;
    if (output.matches.size() > max_results) {
        output.matches.resize(max_results);
        output.truncated = true;
    }
    return output;
}

}  // namespace quenro
