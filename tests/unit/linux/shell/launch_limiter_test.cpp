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
    // Each step: a fresh gesture at this many milliseconds, and whether its
    // launch starts.
    struct Step {
        std::int64_t at;
        bool launches;
    };
    const Step steps[] = {
        {1000, true}, {1100, true}, {1200, true},
        {1300, false},  // a fourth within the same second
        {1999, false},  // the first of the three is not yet a second old
        {2000, true},   // now it is
        {2050, false},  // 1100 and 1200 are still within the second
        {2200, true},   // 1100 is a second old
        {5000, true}, {5000, true}, {5000, true}, {5000, false},
    };
    LaunchLimiter limiter;
    for (const auto& step : steps) {
        limiter.note_gesture();
        EXPECT_EQ(limiter.take(step.at * kMs), step.launches) << step.at;
    }
}

}  // namespace
}  // namespace quenro::shell::gtk
