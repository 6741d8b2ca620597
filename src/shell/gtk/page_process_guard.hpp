#pragma once
// WebKitGTK's launcher ends the whole program when a page process dies before
// it has told the launcher its process id: the launcher waits on its end of a
// socket for the id, and takes the empty read of a dead peer for a fatal
// error ("readPIDFromPeer: Unexpected short read from PID socket"). A page
// that died of memory is reloaded under the same pressure, so its successor
// may well die that early.
//
// The launcher's end lives in this process. The guard looks at it from the
// main loop ahead of the launcher, at a higher priority: when it finds the
// peer gone without a word, it puts a socket of its own under the same
// descriptor number, whose peer it holds, before the launcher reads. The
// launcher then waits instead of ending the program, and the guard says so,
// so that the view can end that start and begin another. Nothing here races
// the new process: whenever it dies, the guard sees it first.

#include <glib.h>
#include <sys/types.h>
#include <webkit/webkit.h>

#include <functional>
#include <vector>

#include "platform/posix/unique_fd.hpp"

namespace quenro::shell::gtk {

class PageProcessGuard {
public:
    // `died_starting` runs on the main thread after a page process died
    // before it told its id.
    explicit PageProcessGuard(std::function<void()> died_starting);
    ~PageProcessGuard();
    PageProcessGuard(const PageProcessGuard&) = delete;
    PageProcessGuard& operator=(const PageProcessGuard&) = delete;

    // Guards every page process `context` starts from now on, whatever
    // started it: a load, a navigation to another site, a recovery.
    void attach(WebKitWebContext* context);

private:
    struct LoopSource;
    // A launcher's end of an id socket, while its process starts.
    struct Watch {
        int fd;
        ino_t inode;
        gpointer tag;  // its place in the loop source's poll set
        bool died = false;
    };
    // A socket put in place of a launcher's end, with the peer that keeps it
    // from ever reading empty, until the launcher lets go of that number.
    struct StandIn {
        int fd;
        ino_t inode;
        platform::UniqueFd peer;
    };

    static void on_process_starting(WebKitWebContext*, gpointer self);
    // Run from the loop source's check, before any source of lower priority
    // is dispatched: whether a watched process has died before telling.
    bool look();
    void find_new_sockets();
    void replace_dead_ends();

    std::function<void()> died_starting_;
    GSource* source_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    gulong starting_handler_ = 0;
    // After a start is announced, until when to look for its socket
    // (monotonic microseconds); 0 once found.
    gint64 look_until_ = 0;
    std::vector<Watch> watches_;
    std::vector<StandIn> stand_ins_;
};

}  // namespace quenro::shell::gtk
