#include "shell/gtk/launch_limiter.hpp"

namespace quenro::shell::gtk {

namespace {
constexpr std::int64_t kSecond = 1'000'000;
}

bool LaunchLimiter::take(std::int64_t now) {
    if (!gesture_) return false;
    // A gesture that asked once has had its chance, whether or not the rate
    // let it through: asking again in the same handler gets nothing later.
    gesture_ = false;
    const std::int64_t oldest = recent_[next_];
    if (oldest != 0 && now - oldest < kSecond) return false;
    recent_[next_] = now;
    next_ = (next_ + 1) % recent_.size();
    return true;
}

}  // namespace quenro::shell::gtk
