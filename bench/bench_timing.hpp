#pragma once
// How the benchmarks time a piece of work and print it against its peer.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace quenro::bench {

// The best wall-clock time of `repetitions` runs, in seconds.
inline double best_seconds(int repetitions, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// One line: our time, the peer's, their ratio and whether it stays within `goal`.
inline void report(const char* what, const char* peer, double ours, double theirs, double goal) {
    const double ratio = ours / theirs;
    std::printf("%-34s %9.2f ms   %-28s %9.2f ms   ratio %.2f (goal <= %.1f%s)\n", what, ours * 1e3, peer,
                theirs * 1e3, ratio, goal, ratio <= goal ? "" : ", MISSED");
}

}  // namespace quenro::bench
