#pragma once
// WebKitGTK's launcher ends the whole program when a page process dies before
// it has told the launcher its process id: the launcher reads the id from a
// socket whose other end only the new process holds, and takes the empty read
// of a dead peer for a fatal error ("readPIDFromPeer: Unexpected short read
// from PID socket"). A page that died of memory is reloaded under the same
// pressure, so its successor may well die that early. The guard holds a
// second handle on a starting process's end of that socket until the process
// has told its id: an early death then leaves the launcher waiting instead of
// ending the program, and the guard says so, so that the view can end that
// start and begin another.

#include <glib.h>
#include <sys/types.h>

#include <functional>
#include <list>
#include <vector>

#include "platform/posix/unique_fd.hpp"

namespace quenro::shell::gtk {

class PageProcessGuard {
public:
    // `died_starting` runs on the main thread after a watched process died
    // before it told its id.
    explicit PageProcessGuard(std::function<void()> died_starting);
    ~PageProcessGuard();
    PageProcessGuard(const PageProcessGuard&) = delete;
    PageProcessGuard& operator=(const PageProcessGuard&) = delete;

    // Right after a load that starts a page process: the engine starts it
    // from its own loop soon after, and the guard takes hold of it then.
    void watch_next_start();

private:
    struct Watch {
        PageProcessGuard* guard;
        pid_t pid;
        int socket_number;  // the launcher's socket, as the process numbers it
        platform::UniqueFd process;  // a pidfd: readable once the process has ended
        platform::UniqueFd socket;   // our handle on the process's end
        guint ended_source = 0;
        guint check_source = 0;
    };

    // One look for the process the last load started; false once found.
    bool look_for_start();
    void watch(pid_t pid);
    // Whether the process has told its id, from what can be seen of it now.
    static bool has_told(const Watch& watch);
    void finish(Watch& watch, bool told);

    std::function<void()> died_starting_;
    // The page processes there were when the load was asked for, and until
    // when to look for the new one (monotonic microseconds).
    std::vector<pid_t> before_start_;
    gint64 look_until_ = 0;
    guint look_source_ = 0;
    std::list<Watch> watches_;
    // Handles on the ends of processes that died before telling: the
    // launcher still waits on them, and would end the program the moment
    // the last handle closed, so they stay open for the program's life.
    std::vector<platform::UniqueFd> kept_;
};

}  // namespace quenro::shell::gtk
