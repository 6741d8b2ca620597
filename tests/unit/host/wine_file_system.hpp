#pragma once
// What Wine's file system cannot make the windows way (it has no symbolic
// links, junctions or network shares), made Wine's own way: a drive letter
// that names a folder, through the mount manager as winecfg defines drives,
// and a share, which Wine looks up as a folder of the prefix's "unc" folder.
// Both answer "not made" anywhere else.
#ifdef _WIN32

#include <windows.h>
#include <winioctl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quenro::testing {

// The Unix path Wine keeps `path` at; none outside Wine.
inline std::optional<std::string> wine_unix_path(const std::filesystem::path& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto to_unix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (to_unix == nullptr) return std::nullopt;
    char* name = to_unix(path.c_str());
    if (name == nullptr) return std::nullopt;
    std::string text(name);
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// A drive letter for one folder for the object's lifetime, as for a folder
// of profiles moved onto a drive of its own. The files in the folder then
// carry that drive in their final path names, whichever spelling opened them.
class WineDriveForFolder {
public:
    explicit WineDriveForFolder(const std::filesystem::path& folder) : folder_(folder) {
        const auto unix_path = wine_unix_path(folder);
        if (!unix_path) {
            why_not_ = "this is not Wine";
            return;
        }
        const DWORD used = GetLogicalDrives();
        wchar_t letter = L'Y';
        while (letter > L'D' && (used & (1u << (letter - L'A')))) --letter;
        if (letter == L'D') {
            why_not_ = "no drive letter is free";
            return;
        }
        // The mount manager runs in a service of Wine's, which may still be
        // starting in a prefix this fresh.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!define(letter, *unix_path)) {
            if (std::chrono::steady_clock::now() > deadline) {
                why_not_ = "the mount manager refused the drive (error " + std::to_string(GetLastError()) + ")";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        letter_ = letter;
        if (!wait_until_named_by_drive(true)) {
            why_not_ = "Wine did not take up the new drive";
            define(*letter_, "");
            letter_.reset();
        }
    }
    ~WineDriveForFolder() {
        if (!letter_) return;
        define(*letter_, "");
        // The process's later folders must not be named by the old drive.
        wait_until_named_by_drive(false);
    }
    WineDriveForFolder(const WineDriveForFolder&) = delete;
    WineDriveForFolder& operator=(const WineDriveForFolder&) = delete;

    // "Y:\", or none when no drive was made.
    std::optional<std::wstring> root() const {
        if (!letter_) return std::nullopt;
        return std::wstring{*letter_, L':', L'\\'};
    }
    const std::string& why_not() const { return why_not_; }

private:
    // Wine's request to its mount manager (its include/ddk/mountmgr.h): an
    // empty Unix path takes the drive away again.
    struct UnixDrive {
        ULONG size;
        ULONG type;
        ULONG fs_type;
        DWORD serial;
        ULONGLONG unix_dev;
        WCHAR letter;
        USHORT mount_point_offset;
        USHORT device_offset;
        USHORT label_offset;
    };
    static constexpr DWORD kDefineUnixDrive = CTL_CODE(0x6d, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

    static bool define(wchar_t letter, const std::string& unix_path) {
        HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (manager == INVALID_HANDLE_VALUE) return false;
        std::vector<char> request(sizeof(UnixDrive) + unix_path.size() + 1, '\0');
        UnixDrive drive{};
        drive.size = static_cast<ULONG>(request.size());
        drive.type = DRIVE_FIXED;
        drive.letter = static_cast<WCHAR>(letter - L'A' + L'a');
        drive.mount_point_offset = unix_path.empty() ? 0 : static_cast<USHORT>(sizeof(UnixDrive));
        std::memcpy(request.data(), &drive, sizeof drive);
        std::memcpy(request.data() + sizeof drive, unix_path.c_str(), unix_path.size() + 1);
        DWORD returned = 0;
        const bool ok = DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                                        nullptr, 0, &returned, nullptr) != 0;
        const DWORD error = GetLastError();
        CloseHandle(manager);
        SetLastError(error);
        return ok;
    }

    // Wine reads its drives afresh about once a second.
    bool wait_until_named_by_drive(bool named) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const bool is_named = final_name(folder_).rfind(std::wstring{L'\\', L'\\', L'?', L'\\', *letter_, L':'}, 0) == 0;
            if (is_named == named) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    static std::wstring final_name(const std::filesystem::path& path) {
        HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        wchar_t name[MAX_PATH * 2];
        const DWORD length = GetFinalPathNameByHandleW(file, name, MAX_PATH * 2, FILE_NAME_NORMALIZED);
        CloseHandle(file);
        return length > 0 && length < MAX_PATH * 2 ? std::wstring(name, length) : std::wstring();
    }

    std::filesystem::path folder_;
    std::optional<wchar_t> letter_;
    std::string why_not_;
};

// A share "\\quenro-test\share" holding one folder, for the object's
// lifetime: Wine finds "\\server\share\x" in its prefix as
// dosdevices\unc\server\share\x. `local()` is the same folder by Wine's
// "\\?\unix" spelling of its Unix path.
class WineShareFolder {
public:
    explicit WineShareFolder(const std::wstring& name) {
        const auto drive_c = wine_unix_path(L"C:\\");
        if (!drive_c) return;
        // ".../dosdevices/c:/" names the prefix's drive folder, which lies
        // in the folder of the devices.
        std::wstring devices = L"\\\\?\\unix";
        for (const char c : *drive_c) devices.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
        while (devices.back() == L'\\') devices.pop_back();
        const std::filesystem::path share =
            std::filesystem::path(devices).parent_path() / L"unc" / L"quenro-test" / L"share";
        std::error_code error;
        std::filesystem::create_directories(share / name, error);
        if (error) return;
        share_ = share;
        folder_ = std::wstring(L"\\\\quenro-test\\share\\") + name;
        local_ = share / name;
    }
    ~WineShareFolder() {
        std::error_code ignored;
        if (share_) std::filesystem::remove_all(share_->parent_path(), ignored);
    }
    WineShareFolder(const WineShareFolder&) = delete;
    WineShareFolder& operator=(const WineShareFolder&) = delete;

    // "\\quenro-test\share\NAME", or none when no share was made.
    const std::optional<std::wstring>& folder() const { return folder_; }
    const std::filesystem::path& local() const { return local_; }

private:
    std::optional<std::filesystem::path> share_;
    std::optional<std::wstring> folder_;
    std::filesystem::path local_;
};

}  // namespace quenro::testing

#endif
