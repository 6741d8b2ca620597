#include "platform/path_resolution.hpp"
#include "platform/posix/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <memory>
#include <string_view>
#include <vector>

namespace quenro::platform {

namespace {

// Components divided by "/"; a leading "/" is a component of its own so that
// a relative path never matches an absolute one.
std::vector<std::string_view> components(std::string_view text) {
    std::vector<std::string_view> out;
    if (!text.empty() && text.front() == '/') out.push_back("/");
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == '/') ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != '/') ++pos;
        if (pos > start) out.push_back(text.substr(start, pos - start));
    }
    return out;
}


// One walk down the path, holding only the folder reached so far: each name
// is opened below the one before without following it; a link met on the way
// is read and its target walked in its place. Asking the system for the
// canonical form of every shorter path in turn would walk every existing
// level again for each missing name.
class PathWalk {
public:
    std::optional<std::filesystem::path> run(std::string_view path) {
        if (!start(path)) return std::nullopt;
        push_names(path, /*from_link=*/false);
        while (!pending_.empty()) {
            const Pending next = pending_.back();
            pending_.pop_back();
            const std::string_view name = next.text;
            if (name.empty() || name == ".") continue;
            if (!step(name)) return missing_from(next);
        }
        return std::filesystem::path(resolved_.empty() ? std::string("/") : std::move(resolved_));
    }

private:
    struct Pending {
        std::string_view text;
        bool from_link;
    };

    // The folder the walk starts in and its canonical text: the root, or the
    // working folder for a relative path.
    bool start(std::string_view path) {
        const bool absolute = !path.empty() && path.front() == '/';
        folder_ = UniqueFd(::open(absolute ? "/" : ".", kWalkFlags | O_DIRECTORY));
        if (folder_.get() < 0) return false;
        if (absolute) return true;
        std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
        if (!cwd) return false;
        resolved_ = cwd.get();
        if (resolved_ == "/") resolved_.clear();
        return true;
    }

    // The names of `text`, to be walked before everything pending.
    void push_names(std::string_view text, bool from_link) {
        const std::size_t first = pending_.size();
        std::size_t pos = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find('/', pos);
            if (end == std::string_view::npos) end = text.size();
            if (end > pos) pending_.push_back({text.substr(pos, end - pos), from_link});
            pos = end + 1;
        }
        std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
    }

    // Moves the walk onto `name`; false when it cannot be reached.
    bool step(std::string_view name) {
        const std::string terminated(name);
        if (name == "..") {
            UniqueFd parent(::openat(folder_.get(), "..", kWalkFlags | O_DIRECTORY));
            if (parent.get() < 0) return false;
            folder_ = std::move(parent);
            resolved_.resize(resolved_.rfind('/') == std::string::npos ? 0 : resolved_.rfind('/'));
            return true;
        }
        UniqueFd entry(::openat(folder_.get(), terminated.c_str(), kWalkFlags));
        if (entry.get() < 0) return false;
        struct stat info;
        if (::fstat(entry.get(), &info) != 0) return false;
        if (!S_ISLNK(info.st_mode)) {
            folder_ = std::move(entry);
            resolved_ += '/';
            resolved_ += name;
            return true;
        }
        if (++links_ > kMaxLinks) return false;
        targets_.emplace_back(static_cast<std::size_t>(info.st_size) + 1, '\0');
        std::string& target = targets_.back();
        // Read until the buffer had room to spare: the link may have grown since the stat.
        for (;;) {
            const ssize_t length = ::readlinkat(entry.get(), "", target.data(), target.size());
            if (length < 0) return false;
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (target.empty()) return false;
        if (target.front() == '/') {
            UniqueFd root(::open("/", kWalkFlags | O_DIRECTORY));
            if (root.get() < 0) return false;
            folder_ = std::move(root);
            resolved_.clear();
        }
        push_names(target, /*from_link=*/true);
        return true;
    }

    // The answer when `failed` cannot be reached: the names from it on, as
    // typed, below what the walk reached. A link on the way that does not
    // resolve is never carried over (a later write would follow it), and a
    // ".." among them would climb out of a folder nobody has seen.
    std::optional<std::filesystem::path> missing_from(const Pending& failed) {
        pending_.push_back(failed);
        std::string text = resolved_;
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
            if (it->from_link || it->text == "..") return std::nullopt;
            if (it->text.empty() || it->text == ".") continue;
            text += '/';
            text += it->text;
        }
        return std::filesystem::path(std::move(text));
    }

    // Where the system gives up following links, too.
    static constexpr int kMaxLinks = 40;
    static constexpr int kWalkFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

    UniqueFd folder_;
    std::string resolved_;  // the canonical text of `folder_`, "" for the root
    std::vector<Pending> pending_;  // the names still to walk, the next one last
    std::deque<std::string> targets_;  // the texts of the links met, which `pending_` points into
    int links_ = 0;
};

}  // namespace

bool is_absolute_path(const std::filesystem::path& path) {
    return !path.native().empty() && path.native().front() == '/';
}

std::filesystem::path join_path(const std::filesystem::path& base, const std::filesystem::path& part) {
    if (is_absolute_path(part)) return part;
    if (part.empty()) return base;
    std::string text = base.native();
    if (!text.empty() && text.back() != '/') text.push_back('/');
    text += part.native();
    return std::filesystem::path(std::move(text));
}

std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::filesystem::path(resolved.get());
}

std::optional<std::filesystem::path> resolve_through_existing_ancestor(const std::filesystem::path& path) {
    return PathWalk().run(path.native());
}

bool exists_as_link(const std::filesystem::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto inner = components(path.native());
    const auto outer = components(root.native());
    if (outer.size() > inner.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (inner[i] != outer[i]) return false;
    return true;
}

}  // namespace quenro::platform
