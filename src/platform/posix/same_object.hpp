#pragma once
// Telling one file system object from another by its identity. A real folder
// or file renamed into the place of the one judged (two renames, or one
// exchange) is no link: an open that refuses links still takes it, and only
// what it is tells it apart from what the name named a moment before.

#include <sys/stat.h>

#include <cerrno>

namespace quenro::platform {

// The error of an object that was no longer what its judged name named by
// the time it had been opened.
inline constexpr int kNoLongerJudged = ESTALE;

inline bool same_object(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `folder` still names the object `opened`, looked up
// again after the open without following a link: a swap that lasted for the
// open has ended by then, and one that begins after it leaves the opened
// object what was judged.
inline bool still_named(int folder, const char* name, int opened) {
    struct stat now;
    struct stat held;
    return ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(opened, &held) == 0 &&
           same_object(now, held);
}

}  // namespace quenro::platform
