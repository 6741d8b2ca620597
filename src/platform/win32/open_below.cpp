#include "platform/win32/open_below.hpp"

#include <winternl.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/folder_handle.hpp"

namespace quenro::platform {

namespace {

using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                          ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using NtStatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

// ntdll is in every process; its calls are looked up once rather than
// linked, as the import library is not part of every toolchain.
struct NtCalls {
    NtCreateFileCall create_file = nullptr;
    NtStatusToErrorCall status_to_error = nullptr;
};

const NtCalls& nt_calls() {
    static const NtCalls calls = [] {
        NtCalls found;
        if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            found.create_file = reinterpret_cast<NtCreateFileCall>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
            found.status_to_error = reinterpret_cast<NtStatusToErrorCall>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
        }
        return found;
    }();
    return calls;
}

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD nt_open(HANDLE root, std::wstring_view name, const OpenBelow& how, ULONG extra_options, OwnedHandle& out) {
    const NtCalls& nt = nt_calls();
    if (nt.create_file == nullptr || nt.status_to_error == nullptr) return ERROR_PROC_NOT_FOUND;
    if (name.empty() || name.size() > 0x7FFF) return ERROR_INVALID_NAME;
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.data());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    // Letter case as the Win32 calls look names up.
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status =
        nt.create_file(&handle, how.access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
                       FILE_ATTRIBUTE_NORMAL, kShareAll, how.disposition,
                       how.options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | extra_options,
                       nullptr, 0);
    if (status < 0) return nt.status_to_error(status);
    out = OwnedHandle(handle);
    return 0;
}

wchar_t ascii_upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

// The name as the Win32 calls would open it: they drop trailing blanks and
// dots, and a name opened below a folder handle must not name an entry
// that no other program can reach.
std::wstring_view as_win32_opens_it(std::wstring_view name) {
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.remove_suffix(1);
    return name;
}

bool same_file(HANDLE a, HANDLE b) {
    const auto first = identity_of_handle(a);
    const auto second = identity_of_handle(b);
    return first && second && *first == *second;
}

}  // namespace

std::optional<ObjectIdentity> identity_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return ObjectIdentity{info.dwVolumeSerialNumber,
                          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 0};
}

bool names_a_device(std::wstring_view name) {
    std::size_t end = name.find(L'.');
    NativeName stem = name.substr(0, end);
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    std::wstring upper;
    for (wchar_t c : stem) upper.push_back(ascii_upper(c));
    static constexpr std::array<std::wstring_view, 4> plain = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::find(plain.begin(), plain.end(), upper) != plain.end()) return true;
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1' &&
           upper[3] <= L'9';
}

bool reparse_tag_of(HANDLE handle, DWORD& tag, DWORD& attributes) {
    FILE_ATTRIBUTE_TAG_INFO info;
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return false;
    attributes = info.FileAttributes;
    tag = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? info.ReparseTag : 0;
    return true;
}

DWORD open_below(HANDLE root, std::wstring_view name, const OpenBelow& how, OwnedHandle& opened,
                 const RefusedObject& refused) {
    if (!is_single_name(name)) return ERROR_INVALID_NAME;
    if (name == L".") {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), root, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return GetLastError();
        opened = OwnedHandle(copy);
        return 0;
    }
    name = as_win32_opens_it(name);
    if (name.empty() || names_a_device(name)) return ERROR_INVALID_NAME;
    OwnedHandle first;
    if (const DWORD error = nt_open(root, name, how, FILE_OPEN_REPARSE_POINT, first)) return error;
    DWORD tag = 0;
    DWORD attributes = 0;
    if (!reparse_tag_of(first.get(), tag, attributes)) return GetLastError();
    if ((tag & kNameSurrogateBit) != 0) return kStoppedOnSymlink;
    if (tag != 0) {
        OwnedHandle plain;
        OpenBelow again = how;
        again.disposition = FILE_OPEN;
        if (const DWORD error = nt_open(root, name, again, 0, plain)) return error;
        if (!same_file(first.get(), plain.get())) return kStoppedOnSymlink;
        first = std::move(plain);
    }
    // The name looked up once more: a folder or file renamed into its place
    // for the moment of the open is no link, and only its identity tells it
    // from the one the name names again now.
    OwnedHandle now;
    constexpr OpenBelow kLookUp{FILE_READ_ATTRIBUTES, FILE_OPEN, 0};
    if (const DWORD error = nt_open(root, name, kLookUp, FILE_OPEN_REPARSE_POINT, now)) return error;
    if (!same_file(first.get(), now.get())) return kNoLongerJudged;
    if (refused) {
        const auto identity = identity_of_handle(first.get());
        if (!identity) return GetLastError();
        if (refused(*identity)) return kRefusedObjectCode;
    }
    opened = std::move(first);
    return 0;
}

}  // namespace quenro::platform
