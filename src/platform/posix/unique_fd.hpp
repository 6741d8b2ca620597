/*
 * Closes the descriptor it holds on destruction or replacement; -1 means it holds none, and
 * release() gives the number up unclosed.
 */
#pragma once
// One owner for one file descriptor, closed when the owner goes.

#include <unistd.h>

#include <utility>

namespace quenro::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // release() empties the source before reset() closes anything, so even a self-move keeps
        // its descriptor.
        reset(other.release());
        return *this;
    }

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace quenro::platform
