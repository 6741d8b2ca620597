#include "shell/gtk/page_process_guard.hpp"

#include <glib-unix.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace quenro::shell::gtk {

namespace {

// How often a starting process is looked at; it tells its id within a
// second or so of starting, after loading the engine's libraries.
constexpr guint kCheckMilliseconds = 20;
// How often the guard looks for the process a load starts, and for how long:
// it must hold the process's end before anything can end the process.
constexpr guint kLookMilliseconds = 2;
constexpr gint64 kLookMicroseconds = 10 * G_TIME_SPAN_SECOND;

// The engine names its page processes so; the kernel keeps 15 characters.
constexpr std::string_view kPageProcessName = "WebKitWebProces";

// The launcher's id socket is the third argument of a page process:
// "WebKitWebProcess IDENTIFIER CONNECTION ID-SOCKET".
int id_socket_number(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argument;
    for (int index = 0; index <= 3 && std::getline(in, argument, '\0'); ++index) {
        if (index < 3) continue;
        int number = -1;
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
        if (error == std::errc() && end == argument.data() + argument.size() && number > 2) return number;
    }
    return -1;
}

// The processes `parent` started, as its threads list them.
void append_children(const std::string& parent, std::vector<pid_t>& out) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + parent + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid; children >> pid;) out.push_back(pid);
    }
}

// The page processes among this program's descendants: with the engine's
// sandbox they are grandchildren, behind its launcher.
std::vector<pid_t> page_processes() {
    std::vector<pid_t> found, descendants;
    append_children("self", descendants);
    for (std::size_t next = 0; next < descendants.size() && next < 64; ++next) {
        const std::string pid = std::to_string(descendants[next]);
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == kPageProcessName) found.push_back(descendants[next]);
        else append_children(pid, descendants);
    }
    return found;
}

bool has_ended(int pidfd) {
    pollfd ended{pidfd, POLLIN, 0};
    return poll(&ended, 1, 0) == 1;
}

}  // namespace

PageProcessGuard::PageProcessGuard(std::function<void()> died_starting) : died_starting_(std::move(died_starting)) {}

PageProcessGuard::~PageProcessGuard() {
    if (look_source_) g_source_remove(look_source_);
    for (Watch& watch : watches_) {
        if (watch.ended_source) g_source_remove(watch.ended_source);
        if (watch.check_source) g_source_remove(watch.check_source);
    }
}

void PageProcessGuard::watch_next_start() {
    before_start_ = page_processes();
    look_until_ = g_get_monotonic_time() + kLookMicroseconds;
    if (look_source_) return;
    look_source_ = g_timeout_add(
        kLookMilliseconds,
        [](gpointer data) -> gboolean {
            auto* guard = static_cast<PageProcessGuard*>(data);
            if (guard->look_for_start()) return G_SOURCE_CONTINUE;
            guard->look_source_ = 0;
            return G_SOURCE_REMOVE;
        },
        this);
}

bool PageProcessGuard::look_for_start() {
    for (pid_t pid : page_processes()) {
        if (std::find(before_start_.begin(), before_start_.end(), pid) != before_start_.end()) continue;
        // Watched, or past telling its id already: either way, found.
        watch(pid);
        return false;
    }
    return g_get_monotonic_time() < look_until_;
}

void PageProcessGuard::watch(pid_t pid) {
    const int number = id_socket_number(pid);
    if (number < 0) return;
    platform::UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (process.get() < 0) return;
    // Fails once the process has closed its end (it told its id) or ended.
    platform::UniqueFd socket(static_cast<int>(syscall(SYS_pidfd_getfd, process.get(), number, 0)));
    struct stat kind {};
    if (socket.get() < 0 || fstat(socket.get(), &kind) != 0 || !S_ISSOCK(kind.st_mode)) return;

    Watch& watch = watches_.emplace_back(Watch{this, pid, number, std::move(process), std::move(socket)});
    watch.ended_source = g_unix_fd_add(
        watch.process.get(), G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
            auto* watch = static_cast<Watch*>(data);
            watch->ended_source = 0;
            // A message still queued was told: the launcher reads it yet.
            int queued = 0;
            const bool told = ioctl(watch->socket.get(), SIOCOUTQ, &queued) == 0 && queued > 0;
            watch->guard->finish(*watch, told);
            return G_SOURCE_REMOVE;
        },
        &watch);
    watch.check_source = g_timeout_add(
        kCheckMilliseconds,
        [](gpointer data) -> gboolean {
            auto* watch = static_cast<Watch*>(data);
            if (!has_told(*watch)) return G_SOURCE_CONTINUE;
            watch->check_source = 0;
            watch->guard->finish(*watch, true);
            return G_SOURCE_REMOVE;
        },
        &watch);
}

bool PageProcessGuard::has_told(const Watch& watch) {
    struct stat ours {}, theirs {};
    if (fstat(watch.socket.get(), &ours) != 0) return false;
    const std::string path = "/proc/" + std::to_string(watch.pid) + "/fd/" + std::to_string(watch.socket_number);
    const bool closed = stat(path.c_str(), &theirs) != 0 || theirs.st_ino != ours.st_ino;
    // Seen closed while the process still lived afterwards: it closed its
    // end itself, which it does once it has told. A process that ended in
    // between shows no descriptors at all, which proves nothing.
    return closed && !has_ended(watch.process.get());
}

void PageProcessGuard::finish(Watch& watch, bool told) {
    if (watch.ended_source) g_source_remove(watch.ended_source);
    if (watch.check_source) g_source_remove(watch.check_source);
    watch.ended_source = watch.check_source = 0;
    if (!told) kept_.push_back(std::move(watch.socket));
    for (auto at = watches_.begin(); at != watches_.end(); ++at)
        if (&*at == &watch) {
            watches_.erase(at);
            break;
        }
    if (!told && died_starting_) died_starting_();
}

}  // namespace quenro::shell::gtk
