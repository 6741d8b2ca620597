#include "platform/private_file.hpp"

#include <windows.h>
#include <aclapi.h>

#include <memory>
#include <system_error>
#include <vector>

#include "common/os_error.hpp"

namespace quenro::platform {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

std::string filesystem_error_text(const std::error_code& ec) {
    if (ec.category() == std::system_category()) return os_error_text(ec.value());
    return ec.message();
}

// The token's user SID, in a buffer that outlives the ACL built from it.
Result<std::vector<unsigned char>> current_user_token_info() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return fail(last_os_error_text());
    UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return fail(last_os_error_text());
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return fail(last_os_error_text());
    return buffer;
}

}  // namespace

Result<void> write_private_file(const std::filesystem::path& path, std::string_view content) {
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(filesystem_error_text(ec));
    }

    auto user = current_user_token_info();
    if (!user) return std::move(user).take_error();
    auto* token_user = reinterpret_cast<TOKEN_USER*>(user->data());

    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(token_user->User.Sid);
    PACL raw_acl = nullptr;
    if (DWORD status = SetEntriesInAclW(1, &access, nullptr, &raw_acl); status != ERROR_SUCCESS)
        return fail(os_error_text(static_cast<int>(status)));
    std::unique_ptr<ACL, LocalFreer> acl(raw_acl);

    // Protected: no entry is inherited from the folder, so the one entry for
    // the current user is the whole access list.
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl.get(), FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return fail(last_os_error_text());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};

    UniqueHandle file(CreateFileW(path.wstring().c_str(), GENERIC_WRITE | WRITE_DAC, 0, &attributes, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return fail(last_os_error_text());
    // CREATE_ALWAYS keeps the security of a file that already existed; set
    // the owner-only list on it before the new content goes in.
    if (DWORD status = SetSecurityInfo(file.get(), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, acl.get(), nullptr);
        status != ERROR_SUCCESS)
        return fail(os_error_text(static_cast<int>(status)));

    while (!content.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), content.data(), chunk, &written, nullptr)) return fail(last_os_error_text());
        content.remove_prefix(written);
    }
    return {};
}

Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path) {
    UniqueHandle file(CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<std::string>();
        return fail(os_error_text(static_cast<int>(code)));
    }
    std::string content;
    char buffer[16 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return fail(last_os_error_text());
        if (read == 0) break;
        content.append(buffer, read);
    }
    return std::optional<std::string>(std::move(content));
}

}  // namespace quenro::platform
