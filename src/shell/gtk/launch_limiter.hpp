#pragma once
// How often the window may start the system's opener for its page: once per
// real press of a button or a key in the window, and a few times a second at
// most in all, the way a browser allows one new window per user gesture. A
// page that asks a hundred times in one click handler gets one answer. No GTK
// here: times come in as monotonic microseconds, so it is tested alone.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenro::shell::gtk {

class LaunchLimiter {
public:
    static constexpr std::size_t kLaunchesPerSecond = 5;

    // A press of a mouse button, a key or a touch reached the window.
    void note_gesture() { gesture_ = true; }

    // Whether a launch may start at `now`; a yes uses up the gesture.
    bool take(std::int64_t now);

private:
    bool gesture_ = false;
    // The times of the last launches, oldest first from `next_`; 0 is unused.
    std::array<std::int64_t, kLaunchesPerSecond> recent_{};
    std::size_t next_ = 0;
};

}  // namespace quenro::shell::gtk
