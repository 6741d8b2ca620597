#pragma once
// Whether a file is readable and writable by the current user alone: mode
// 0600 on linux; on windows a protected access list with one entry, for the
// current user, read from the file's security descriptor.

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#endif

#include "unit/control/bridge_test_support.hpp"

namespace quenro::testing_support {

// Wine keeps no access lists on files: it answers a made-up list for every
// file, whatever was set, and leaves the Unix mode as it was.
inline bool file_access_is_observable() { return !running_under_wine(); }

// Where the access cannot be observed the test is reported as skipped, with
// the reason, once all its other checks have run (a skip in a helper ends
// only the helper; a later failure still fails the test).
inline void expect_owner_only(const std::filesystem::path& path) {
    if (!file_access_is_observable())
        GTEST_SKIP() << "Wine keeps no access lists on files, so the owner-only access of " << path.filename().string()
                     << " cannot be observed here";
#ifdef _WIN32
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char buffer[512];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid));
    LocalFree(descriptor);
#else
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
#endif
}

}  // namespace quenro::testing_support
