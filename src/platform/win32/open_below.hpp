#pragma once
// Opening one name below a folder handle, as the NT open does with a root
// directory: the name is looked up in that folder and nowhere else, and a
// reparse point that names another object (a symbolic link, a junction) is
// never followed. The file tools and the folder handles of the windows
// build open everything this way.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/os_error.hpp"
#include "platform/object_identity.hpp"

namespace quenro::platform {

// Owns one handle.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE value) : value_(value) {}
    OwnedHandle(OwnedHandle&& other) noexcept : value_(std::exchange(other.value_, INVALID_HANDLE_VALUE)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return value_; }
    bool valid() const { return value_ != INVALID_HANDLE_VALUE && value_ != nullptr; }
    HANDLE release() { return std::exchange(value_, INVALID_HANDLE_VALUE); }
    void reset() {
        if (valid()) CloseHandle(value_);
        value_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE value_ = INVALID_HANDLE_VALUE;
};

// "The create operation stopped after reaching a symbolic link."; not in
// every SDK's headers. The error of a link met where none may be.
inline constexpr DWORD kStoppedOnSymlink = 681;

// "The volume for a file has been externally altered so that the opened file
// is no longer valid.": what was opened is no longer what its name names.
inline constexpr DWORD kNoLongerJudged = ERROR_FILE_INVALID;

// The error of an object the caller refuses; a file open never answers it of
// its own (the system gives it for a program a policy forbids to start).
inline constexpr DWORD kRefusedObjectCode = ERROR_ACCESS_DISABLED_BY_POLICY;

// The text of an open's error code: kRefusedObject for kRefusedObjectCode.
inline std::string open_error_text(DWORD code) {
    if (code == kRefusedObjectCode) return std::string(kRefusedObject);
    return os_error_text(static_cast<int>(code));
}

// The volume serial number and file index of an open handle.
std::optional<ObjectIdentity> identity_of_handle(HANDLE handle);

// Reparse tags with this bit name another object: symbolic links, junctions.
inline constexpr DWORD kNameSurrogateBit = 0x20000000;

// How an open below a folder goes: the NT disposition (FILE_OPEN, FILE_OPEN_IF)
// and create options (FILE_DIRECTORY_FILE, FILE_NON_DIRECTORY_FILE or none).
struct OpenBelow {
    ACCESS_MASK access;
    ULONG disposition;
    ULONG options;
};

// `name` in the folder `root`, a link in its place refused with
// kStoppedOnSymlink, refused with kNoLongerJudged when the name no longer
// names what was opened once it is open, and with kRefusedObjectCode when
// `refused` refuses what was opened. A reparse point that names no other object (a cloud
// placeholder, a deduplicated file) is opened again the ordinary way, so its
// filter takes part, and kept only if it is still the same file. "." is the
// folder itself. Trailing blanks and dots are dropped from the name, as the
// Win32 calls do. The Win32 error code on failure, 0 on success.
DWORD open_below(HANDLE root, std::wstring_view name, const OpenBelow& how, OwnedHandle& opened,
                 const RefusedObject& refused = {});

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, alone or before an extension, with
// trailing blanks and dots: the names that the Win32 calls take for the
// device in any folder. Below a folder handle they would name an entry that
// no other program can reach; they are no files to read or write, and
// open_below refuses them.
bool names_a_device(std::wstring_view name);

// The reparse point bits of an open handle: 0 for none, else the tag with
// kNameSurrogateBit telling a link. False when they cannot be read.
bool reparse_tag_of(HANDLE handle, DWORD& tag, DWORD& attributes);

}  // namespace quenro::platform
