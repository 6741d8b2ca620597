#include "shell/gtk/launch_limiter.hpp"

#include <gtest/gtest.h>

namespace quenro::shell::gtk {
namespace {

constexpr std::int64_t kMs = 1000;

TEST(LaunchLimiter, OneLaunchPerGesture) {
    LaunchLimiter limiter;
    std::int64_t now = 10'000 * kMs;
    EXPECT_FALSE(limiter.take(now)) << "no gesture yet";
    limiter.note_gesture();
    EXPECT_TRUE(limiter.take(now));
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(limiter.take(now + i)) << i;
    limiter.note_gesture();
    limiter.note_gesture();  // two presses before any ask still make one launch
    EXPECT_TRUE(limiter.take(now + 500 * kMs));
    EXPECT_FALSE(limiter.take(now + 500 * kMs));
}

TEST(LaunchLimiter, AFewASecondInAll) {
    constexpr auto kBurst = LaunchLimiter::kLaunchesPerSecond;
    LaunchLimiter limiter;
    const auto launches = [&](std::int64_t at_ms) {
        limiter.note_gesture();
        return limiter.take(at_ms * kMs);
    };
    // A burst of real presses: the first few launch, within one second.
    for (std::size_t i = 0; i < kBurst; ++i) EXPECT_TRUE(launches(1000 + 10 * i)) << i;
    EXPECT_FALSE(launches(1000 + 10 * kBurst));
    EXPECT_FALSE(launches(1999)) << "the first of the burst is not yet a second old";
    EXPECT_TRUE(launches(2000)) << "now it is";
    EXPECT_FALSE(launches(2005)) << "the second is not";
    EXPECT_TRUE(launches(2010));
    // Refused asks take no place of their own: a quiet second later, a full burst again.
    for (std::size_t i = 0; i < kBurst; ++i) EXPECT_TRUE(launches(5000)) << i;
    EXPECT_FALSE(launches(5000));
}

}  // namespace
}  // namespace quenro::shell::gtk
