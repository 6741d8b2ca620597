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
#include "host/credential_objects.hpp"
#include "host/file_entry.hpp"
#include "host/path_guard.hpp"
#include "host/search_matches.hpp"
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

// A listed folder whose subfolders wait, each a descendant of the one listed
// before it on the walk's stack. Its path is the start of the walk's path
// text, so the stack's memory grows with the depth, not with its square.
// Its handle is held so that the subfolders are opened by name below it.
struct ListedFolder {
    std::size_t path_length;
    std::optional<platform::FolderHandle> handle;
    std::vector<WaitingFolder> subfolders;  // in listing order; the last is entered first
};

// Listed folders whose handles stay open. Beyond this the oldest is let go,
// and a folder without one is opened again by the names from the nearest
// folder below it that holds one (the start at least): never by its path,
// which a rename could lead elsewhere and which can be longer than the
// system takes.
constexpr std::size_t kHeldHandles = 128;

class SearchWalk {
public:
    SearchWalk(const std::u32string& pattern, SearchMatches& matches)
        : pattern_(pattern), matches_(matches), refused_(credential_objects_now()) {}

    // Walks the tree below `start`, which passed the guard; false when it
    // stopped at the entry limit. The start is opened as judged, without a
    // link anywhere in its path; the error when it is a refused object.
    Result<bool> run(const std::filesystem::path& start) {
        auto handle = platform::FolderHandle::open(start, refused_);
        if (!handle && handle.error() == platform::kRefusedObject) return fail(credential_refusal(start));
        if (!handle) return true;
        start_.emplace(std::move(*handle));
        path_ = start.native();
        start_length_ = path_.size();
        enter(std::nullopt, credential_trail_of(start));
        while (!stopped_ && !folders_.empty()) {
            const std::size_t top = folders_.size() - 1;
            if (folders_[top].subfolders.empty()) {
                leave_last();
                continue;
            }
            WaitingFolder next = std::move(folders_[top].subfolders.back());
            folders_[top].subfolders.pop_back();
            const platform::FolderHandle* parent = handle_of(top);
            if (parent == nullptr) {
                // Gone since it was listed: so are the folders it held.
                leave_last();
                continue;
            }
            path_.resize(folders_[top].path_length);
            path_ = join_entry_text(std::move(path_), next.name);
            auto opened = parent->open_folder(next.name, refused_);
            if (folders_[top].subfolders.empty()) leave_last();
            if (opened) enter(std::move(*opened), next.trail);
        }
        return !stopped_;
    }

private:
    // Matches the folder's files in the system's order and notes its
    // subfolders, each judged as the guard judges the joined path: links are
    // files here, so the folder lies inside the start and only the
    // credential blocklist can refuse it. `path_` is the folder's path; no
    // handle means the start.
    void enter(std::optional<platform::FolderHandle> handle, const CredentialTrail& trail) {
        const platform::FolderHandle& listed = handle ? *handle : *start_;
        auto reader = platform::DirectoryReader::open(listed);
        if (!reader) return;
        ListedFolder folder{path_.size(), std::nullopt, {}};
        while (reader->next()) {
            if (++visited_ > kMaxVisitedEntries) {
                stopped_ = true;
                return;
            }
            const platform::NativeName name = reader->name();
            const std::string_view text = name_text_.of(name);
            // The guard trims a path's text, so a name's trailing blanks
            // have never counted for the entry itself. One under a blocked
            // name is remembered, so that it is known wherever it is moved,
            // and a folder there is never entered.
            const bool blocked = entry_touches_credential_material(trail, trim_trailing_unicode_whitespace(text));
            if (blocked)
                if (const auto identity = platform::identity_below(listed, name)) remember_credential_object(*identity);
            if (reader->is_folder()) {
                if (blocked || is_skipped_search_dir(name)) continue;
                folder.subfolders.push_back({platform::NativePath(name), credential_trail_below(trail, text)});
                continue;
            }
            match_file(*reader, text);
        }
        if (folder.subfolders.empty()) return;
        // The start's handle is held for the whole walk anyway.
        if (handle) {
            folder.handle = std::move(handle);
            ++held_;
        }
        folders_.push_back(std::move(folder));
        if (held_ > kHeldHandles) let_go_oldest_handle();
    }

    void match_file(platform::DirectoryReader& reader, std::string_view text) {
        const platform::NativeName name = reader.name();
        unicode_lower_code_points(text, lowered_);
        if (!wildcard_match<char32_t>(lowered_, pattern_, U'?')) return;
        const auto meta = reader.metadata();
        if (!meta) return;
        if (!matches_.count(meta->modified_unix)) return;
        FileEntry entry;
        entry.name = std::string(text);
        entry.path = display_path(join_entry_text(path_, name));
        entry.is_dir = false;
        entry.size_bytes = meta->size_bytes;
        entry.modified_unix = meta->modified_unix;
        matches_.keep(std::move(entry));
    }

    // The handle of the listed folder `index`, opened again when it was let
    // go: name by name from the nearest folder below it that still holds one.
    // On the way it keeps handles for some of the folders passed, evenly
    // spread over half the handles free, so the folders below are reached
    // from a near one in turn: the cost grows with the depth times its
    // logarithm, not with its square. Null when a name can no longer be
    // opened (gone, or no longer a folder).
    const platform::FolderHandle* handle_of(std::size_t index) {
        if (folders_[index].handle) return &*folders_[index].handle;
        std::size_t first = index;  // the first of the folders without a handle up to `index`
        while (first > 0 && !folders_[first - 1].handle) --first;
        const platform::FolderHandle* from = first > 0 ? &*folders_[first - 1].handle : &*start_;
        std::size_t from_length = first > 0 ? folders_[first - 1].path_length : start_length_;
        const std::size_t count = index - first + 1;
        const std::size_t free = held_ < kHeldHandles ? kHeldHandles - held_ : 0;
        const std::size_t keep = std::clamp<std::size_t>(free / 2, 1, count);
        std::optional<platform::FolderHandle> passing;
        for (std::size_t i = first; i <= index; ++i) {
            const NativePathView names = NativePathView(path_).substr(0, folders_[i].path_length);
            if (!open_names_below(from, names, from_length, passing)) return nullptr;
            from_length = folders_[i].path_length;
            const std::size_t step = i - first + 1;
            if (passing && (step * keep) / count > ((step - 1) * keep) / count) {
                folders_[i].handle = std::move(passing);
                passing.reset();
                ++held_;
                oldest_held_ = std::min(oldest_held_, i);
                from = &*folders_[i].handle;
            }
        }
        // With no handle free the one kept for `index` was one too many.
        while (held_ > kHeldHandles) let_go_oldest_handle();
        return folders_[index].handle ? &*folders_[index].handle : from;
    }

    using NativePathView = std::basic_string_view<platform::NativeChar>;

    // Opens each name of `path` after its first `from_length` characters,
    // one below the other from `from`; the last one opened ends in `passing`
    // and `from` points at it. False when one fails.
    bool open_names_below(const platform::FolderHandle*& from, NativePathView path, std::size_t from_length,
                          std::optional<platform::FolderHandle>& passing) const {
        std::size_t pos = from_length;
        while (pos < path.size()) {
            while (pos < path.size() && is_separator(path[pos])) ++pos;
            const std::size_t begin = pos;
            while (pos < path.size() && !is_separator(path[pos])) ++pos;
            if (pos == begin) break;
            auto next = from->open_folder(path.substr(begin, pos - begin), refused_);
            if (!next) return false;
            passing.emplace(std::move(*next));
            from = &*passing;
        }
        return true;
    }

    static bool is_separator(platform::NativeChar c) {
        return c == '/' || c == std::filesystem::path::preferred_separator;
    }

    void leave_last() {
        if (folders_.back().handle) --held_;
        folders_.pop_back();
        oldest_held_ = std::min(oldest_held_, folders_.size());
    }

    void let_go_oldest_handle() {
        while (!folders_[oldest_held_].handle) ++oldest_held_;
        folders_[oldest_held_].handle.reset();
        --held_;
    }

    const std::u32string& pattern_;
    SearchMatches& matches_;
    const platform::RefusedObject refused_;
    std::optional<platform::FolderHandle> start_;
    std::size_t start_length_ = 0;
    platform::NativePath path_;  // the path of the folder last entered; each listed folder's is its start
    std::vector<ListedFolder> folders_;
    std::size_t held_ = 0;
    std::size_t oldest_held_ = 0;  // no folder below it holds a handle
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

    SearchMatches matches(static_cast<std::size_t>(max_results));
    auto walked_whole = SearchWalk(pattern, matches).run(*start);
    if (!walked_whole) return std::move(walked_whole).take_error();

    SearchFilesOutput output;
    output.truncated = !*walked_whole || matches.cut();
    output.matches = std::move(matches).take_sorted();
    return output;
}

}  // namespace quenro
