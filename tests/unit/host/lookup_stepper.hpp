#pragma once
// Changing the file system at one exact point inside a host tool's call: the
// call runs on a thread of its own whose system calls that look a name up
// (opens, stats, link reads, folder creation and listing) each wait until this
// thread has let them go (seccomp user notification). A swap done just before
// the k-th of them and undone just before the next puts a folder in place for
// that one lookup only, so every point of the call is met once, whatever the
// file system and however busy the machine. Linux only.

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/result.hpp"

namespace quenro::testing {

// What a call came to at every point.
struct SteppedOutcome {
    int lookups = 0;  // in the call made without a swap
    int escapes = 0;  // points at which an answer held, or a write left, something of the swapped-in folder
    std::string first_escape;
    std::set<std::string> unexpected_errors;
    std::string unswapped_error;  // the call's error with no swap, which should answer
    std::string setup_error;  // the stepping itself could not be set up
};

class LookupStepper {
public:
    // `refused_openat2`: when not 0, openat2 fails with this error on the
    // call's thread, as on a kernel without it or in a sandbox that refuses it.
    explicit LookupStepper(int refused_openat2 = 0) : refused_openat2_(refused_openat2) {}

    // A tool call: its answer's escape ("" for none) or its error text.
    using Call = std::function<Result<std::string>()>;
    // Looked at once the call is over, with nothing stepped: what a write left
    // behind in the swapped-in folder ("" for nothing).
    using Check = std::function<std::string()>;

    // Calls `call` once without a swap to count its lookups, then once for
    // every one of them with `swap_in` done just before it and `swap_out`
    // just before the next (or once the call is over).
    SteppedOutcome at_every_lookup(const std::function<void()>& swap_in, const std::function<void()>& swap_out,
                                   const Call& call, const Check& check = {},
                                   const std::function<bool(const std::string&)>& expected_error = {}) {
        SteppedOutcome outcome;
        std::promise<int> listener_promise;
        auto listener_future = listener_promise.get_future();
        const int done = ::eventfd(0, EFD_CLOEXEC);
        std::thread stepped([&] {
            const int listener = install_filter();
            listener_promise.set_value(listener);
            if (listener < 0) return;
            run_calls(swap_out, call, check, expected_error, outcome);
            const std::uint64_t one = 1;
            (void)!::write(done, &one, sizeof one);
        });
        const int listener = listener_future.get();
        if (listener < 0) {
            stepped.join();
            ::close(done);
            outcome.setup_error = "seccomp user notification is not available: " + std::string(std::strerror(-listener));
            return outcome;
        }
        supervise(listener, done, swap_in, swap_out);
        stepped.join();
        ::close(listener);
        ::close(done);
        return outcome;
    }

    // The number of lookups `call` makes.
    int lookups_of(const std::function<void()>& call) {
        counting_only_ = true;
        const auto outcome = at_every_lookup([] {}, [] {}, [&]() -> Result<std::string> {
            call();
            return std::string();
        });
        counting_only_ = false;
        return outcome.setup_error.empty() ? outcome.lookups : -1;
    }

private:
    // The listener, or minus the error.
    int install_filter() {
        std::vector<sock_filter> program = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        const auto on = [&](long nr, std::uint32_t action) {
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
        };
        on(SYS_openat2, refused_openat2_ != 0 ? SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(refused_openat2_)
                                              : SECCOMP_RET_USER_NOTIF);
        for (const long nr : {SYS_open, SYS_openat, SYS_stat, SYS_lstat, SYS_newfstatat, SYS_statx, SYS_readlink,
                              SYS_readlinkat, SYS_mkdir, SYS_mkdirat, SYS_getdents64})
            on(nr, SECCOMP_RET_USER_NOTIF);
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -errno;
        const long listener = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter);
        return listener < 0 ? -errno : static_cast<int>(listener);
    }

    void run_calls(const std::function<void()>& swap_out, const Call& call, const Check& check,
                   const std::function<bool(const std::string&)>& expected_error, SteppedOutcome& outcome) {
        for (int point = 0; point == 0 || point <= outcome.lookups; ++point) {
            window_ = point;
            seen_ = 0;
            armed_ = true;
            const auto answer = call();
            armed_ = false;
            if (swapped_.exchange(false)) swap_out();
            if (point == 0) outcome.lookups = seen_;
            if (counting_only_) return;
            std::string escape;
            if (!answer && point == 0) outcome.unswapped_error = answer.error();
            if (!answer) {
                if (expected_error && !expected_error(answer.error())) outcome.unexpected_errors.insert(answer.error());
            } else {
                escape = *answer;
            }
            if (check) {
                const std::string left = check();
                if (escape.empty()) escape = left;
            }
            if (escape.empty()) continue;
            if (point == 0) {
                outcome.setup_error = "the call escaped with no swap at all: " + escape;
                return;
            }
            if (outcome.escapes++ == 0) outcome.first_escape = "at lookup " + std::to_string(point) + ": " + escape;
        }
    }

    void supervise(int listener, int done, const std::function<void()>& swap_in, const std::function<void()>& swap_out) {
        seccomp_notif_sizes sizes{};
        if (::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) sizes = {sizeof(seccomp_notif), sizeof(seccomp_notif_resp), sizeof(seccomp_data)};
        std::vector<unsigned char> request(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
        std::vector<unsigned char> reply(std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
        for (;;) {
            pollfd fds[] = {{listener, POLLIN, 0}, {done, POLLIN, 0}};
            // Bounded, so that a fault here fails the test instead of holding it.
            if (::poll(fds, 2, 60'000) <= 0) {
                ADD_FAILURE() << "the stepped call stopped answering";
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                std::memset(request.data(), 0, request.size());
                auto* notification = reinterpret_cast<seccomp_notif*>(request.data());
                if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, notification) != 0) continue;
                if (armed_) {
                    const int n = ++seen_;
                    if (swapped_.exchange(false)) swap_out();
                    if (n == window_) {
                        swap_in();
                        swapped_ = true;
                    }
                }
                std::memset(reply.data(), 0, reply.size());
                auto* response = reinterpret_cast<seccomp_notif_resp*>(reply.data());
                response->id = notification->id;
                response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
                ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, response);
                continue;
            }
            if ((fds[1].revents & POLLIN) != 0) return;
        }
    }

    int refused_openat2_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> swapped_{false};
    std::atomic<int> window_{0};
    std::atomic<int> seen_{0};
    bool counting_only_ = false;
};

}  // namespace quenro::testing
