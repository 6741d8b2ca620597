#pragma once
// Telling one file system object from another by its identity. A real folder
// or file renamed into the place of the one judged (two renames, or one
// exchange) is no link: an open that refuses links still takes it, and only
// what it is tells it apart from what the name named a moment before, or
// from what has been seen under a credential name.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <optional>

#include "platform/object_identity.hpp"

namespace quenro::platform {

// The error of an object that was no longer what its judged name named by
// the time it had been opened.
inline constexpr int kNoLongerJudged = ESTALE;

// The error of an object the caller refuses; no open, stat or folder
// creation ever answers it, so it cannot be mistaken for theirs.
inline constexpr int kRefusedObjectError = EKEYREJECTED;

// `name` in `folder` (AT_EMPTY_PATH in `flags` with "": the descriptor's own
// object), a link at its end not followed.
inline std::optional<ObjectIdentity> identity_of(int folder, const char* name, int flags) {
    struct statx info;
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0) return std::nullopt;
    ObjectIdentity identity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, 0};
    if ((info.stx_mask & STATX_BTIME) != 0)
        identity.born = static_cast<std::uint64_t>(info.stx_btime.tv_sec) * 1'000'000'000u + info.stx_btime.tv_nsec;
    return identity;
}

// True when `name` in `folder` still names the object `opened`, looked up
// again after the open without following a link, and that object is not
// refused: a swap that lasted for the open has ended by then, and one that
// begins after it leaves the opened object what was judged. Else false with
// errno set: kNoLongerJudged, kRefusedObjectError, or the lookup's own.
inline bool opened_as_judged(int folder, const char* name, int opened, const RefusedObject& refused) {
    const auto now = identity_of(folder, name, 0);
    if (!now) return false;
    const auto held = identity_of(opened, "", AT_EMPTY_PATH);
    if (!held) return false;
    if (!(*now == *held)) {
        errno = kNoLongerJudged;
        return false;
    }
    if (refused && refused(*held)) {
        errno = kRefusedObjectError;
        return false;
    }
    return true;
}

}  // namespace quenro::platform
