#include "shell/gtk/page_process_guard.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace quenro::shell::gtk {

namespace {

// Ahead of everything the engine puts on the main loop.
constexpr int kPriority = G_PRIORITY_HIGH - 1000;
// The engine announces a start about when it makes the socket, before or
// after; the socket is looked for this long at most.
constexpr gint64 kLookMicroseconds = 10 * G_TIME_SPAN_SECOND;

ino_t inode_of(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? status.st_ino : 0;
}

// The launcher's end of an id socket: a packet socket that asks for its
// peer's credentials, which is how the id travels.
bool is_id_socket(int fd) {
    int type = 0, passes_credentials = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET) return false;
    size = sizeof passes_credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PASSCRED, &passes_credentials, &size) == 0 && passes_credentials;
}

enum class Peer { starting, told, gone };

// What the launcher would read from an id socket now: nothing yet, the id (or
// anything else it must see for itself), or the empty read of a dead peer.
Peer peer_of(int fd) {
    char first = 0;
    const ssize_t peeked = recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0) return Peer::gone;
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Peer::starting;
    return Peer::told;
}

// This process's id sockets, as descriptor numbers.
std::vector<int> id_sockets() {
    std::vector<int> found;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return found;
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        if (is_id_socket(static_cast<int>(fd))) found.push_back(static_cast<int>(fd));
    }
    closedir(folder);
    return found;
}

}  // namespace

struct PageProcessGuard::LoopSource {
    GSource base;
    PageProcessGuard* guard;

    static gboolean prepare(GSource*, gint* timeout) {
        *timeout = -1;
        return FALSE;
    }
    static gboolean check(GSource* source) { return reinterpret_cast<LoopSource*>(source)->guard->look(); }
    static gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
        reinterpret_cast<LoopSource*>(source)->guard->replace_dead_ends();
        return G_SOURCE_CONTINUE;
    }
    static constexpr GSourceFuncs funcs{prepare, check, dispatch, nullptr, nullptr, nullptr};
};

PageProcessGuard::PageProcessGuard(std::function<void()> died_starting) : died_starting_(std::move(died_starting)) {
    static GSourceFuncs funcs = LoopSource::funcs;
    source_ = g_source_new(&funcs, sizeof(LoopSource));
    reinterpret_cast<LoopSource*>(source_)->guard = this;
    g_source_set_priority(source_, kPriority);
    g_source_set_name(source_, "page process guard");
    g_source_attach(source_, nullptr);
}

PageProcessGuard::~PageProcessGuard() {
    if (starting_handler_) g_signal_handler_disconnect(context_, starting_handler_);
    g_source_destroy(source_);
    g_source_unref(source_);
}

void PageProcessGuard::attach(WebKitWebContext* context) {
    context_ = context;
    starting_handler_ =
        g_signal_connect(context, "initialize-web-process-extensions", G_CALLBACK(on_process_starting), this);
}

// The engine may announce a start before it makes the socket or after: the
// guard looks now, and on every turn of the loop until it finds one.
void PageProcessGuard::on_process_starting(WebKitWebContext*, gpointer self) {
    auto* guard = static_cast<PageProcessGuard*>(self);
    guard->look_until_ = g_get_monotonic_time() + kLookMicroseconds;
    guard->find_new_sockets();
}

bool PageProcessGuard::look() {
    if (look_until_ != 0) {
        find_new_sockets();
        if (look_until_ != 0 && g_get_monotonic_time() > look_until_) look_until_ = 0;
    }
    bool any_died = false;
    for (auto watch = watches_.begin(); watch != watches_.end();) {
        const Peer peer = inode_of(watch->fd) == watch->inode ? peer_of(watch->fd) : Peer::told;
        // The id is there (the launcher reads it next), or the launcher has
        // let go of the socket: nothing left to guard.
        if (peer == Peer::told) {
            g_source_remove_unix_fd(source_, watch->tag);
            watch = watches_.erase(watch);
            continue;
        }
        watch->died = peer == Peer::gone;
        any_died = any_died || watch->died;
        ++watch;
    }
    return any_died;
}

// Every id socket not yet watched: the engine may start its network process
// in the same turn, which is guarded alike.
void PageProcessGuard::find_new_sockets() {
    for (int fd : id_sockets()) {
        const ino_t inode = inode_of(fd);
        // One that has told already belongs to a start before this one,
        // whose launcher has yet to read it.
        if (std::any_of(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.inode == inode; }) ||
            peer_of(fd) == Peer::told)
            continue;
        const auto ready = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);
        watches_.push_back(Watch{fd, inode, g_source_add_unix_fd(source_, fd, ready)});
        look_until_ = 0;
    }
    // A stand-in whose number the launcher has closed is no longer read.
    std::erase_if(stand_ins_, [](const StandIn& stand_in) { return inode_of(stand_in.fd) != stand_in.inode; });
}

void PageProcessGuard::replace_dead_ends() {
    unsigned died = 0;
    for (auto watch = watches_.begin(); watch != watches_.end();) {
        if (!watch->died) {
            ++watch;
            continue;
        }
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) == 0) {
            platform::UniqueFd replacement(pair[0]), peer(pair[1]);
            if (dup3(replacement.get(), watch->fd, O_CLOEXEC) == watch->fd)
                stand_ins_.push_back(StandIn{watch->fd, inode_of(watch->fd), std::move(peer)});
        }
        g_source_remove_unix_fd(source_, watch->tag);
        watch = watches_.erase(watch);
        ++died;
    }
    for (; died > 0; --died)
        if (died_starting_) died_starting_();
}

}  // namespace quenro::shell::gtk
