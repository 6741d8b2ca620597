#pragma once
// A local process renaming in a loop, played by a thread of the test.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#endif

namespace quenro::testing {

namespace fs = std::filesystem;

// Exchanges two existing names over and over on a thread of its own until
// it is destroyed: atomically on linux (renameat2 with RENAME_EXCHANGE), on
// windows by three renames through a parking name.
class NameSwapper {
public:
    NameSwapper(fs::path a, fs::path b) : a_(std::move(a)), b_(std::move(b)) {
        thread_ = std::thread([this] { run(); });
    }
    ~NameSwapper() {
        stop_ = true;
        thread_.join();
    }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    std::uint64_t exchanges() const { return exchanges_; }

private:
    void run() {
        while (!stop_) {
            if (exchange()) ++exchanges_;
            std::this_thread::yield();
        }
        // Each name back where it began, so the test's clean-up sees the tree as made.
        if (exchanges_ % 2 != 0 && exchange()) ++exchanges_;
    }
    bool exchange() {
#ifdef _WIN32
        const fs::path parked = a_.native() + L".parked";
        return MoveFileExW(a_.c_str(), parked.c_str(), 0) && MoveFileExW(b_.c_str(), a_.c_str(), 0) &&
               MoveFileExW(parked.c_str(), b_.c_str(), 0);
#else
        return ::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0;
#endif
    }

    fs::path a_;
    fs::path b_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> exchanges_{0};
    std::thread thread_;
};

}  // namespace quenro::testing
