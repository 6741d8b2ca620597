#pragma once
// Which file system object an open reached, told apart from every other by
// its identity rather than by its name. A real folder renamed into the place
// of a judged one is no link, and at the moment of the open its name looks
// like any user's rename: only what the object is tells it apart.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace quenro::platform {

struct ObjectIdentity {
    std::uint64_t volume = 0;  // the device on linux, the volume serial number on windows
    std::uint64_t file = 0;    // the inode, or the file index (which counts reuses of its slot)
    // Linux: the birth time in nanoseconds where the file system keeps one, so
    // that an inode number freed and given to a new object names another one.
    std::uint64_t born = 0;
    friend bool operator==(const ObjectIdentity&, const ObjectIdentity&) = default;
};

// True for an object that no open on a host tool's behalf may use.
using RefusedObject = std::function<bool(const ObjectIdentity&)>;

// The error of an open that reached a refused object: a folder on the way,
// the folder itself, or the file.
inline constexpr std::string_view kRefusedObject = "a refused object";

// The object at `path`, a link at its end not followed; absent when nothing
// is there or it cannot be looked at.
std::optional<ObjectIdentity> identity_at(const std::filesystem::path& path);

}  // namespace quenro::platform
