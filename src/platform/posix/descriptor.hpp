/*
 * A move leaves -1 in the source, so one owner closes each descriptor; any negative value counts
 * as empty.
 */
#pragma once
// Owns one file descriptor until it is closed or handed on.

#include <unistd.h>

#include <utility>

namespace quenro::platform {

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // The caller must close what this returns; the destructor then finds -1 and does nothing.
    int release() { return std::exchange(fd, -1); }
};

}  // namespace quenro::platform
