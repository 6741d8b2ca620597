// Paths on a network share as windows names them, which Wine never does (it
// names the files of its shares by a drive): the final path name's forms and
// the containment rule, checked on the path rules directly. The homes here
// name no folder, so the guard compares them as typed, as here.
#ifdef _WIN32

#include <gtest/gtest.h>

#include "platform/path_resolution.hpp"
#include "platform/win32/final_path_name.hpp"

namespace quenro::platform {
namespace {

TEST(NetworkPaths, FinalPathNamesBecomeAbsolutePaths) {
    const struct {
        const wchar_t* final_name;
        const wchar_t* expected;
    } cases[] = {
        {L"\\\\?\\C:\\Users\\alice\\x.txt", L"C:\\Users\\alice\\x.txt"},
        {L"\\\\?\\C:\\", L"C:\\"},
        {L"\\\\?\\UNC\\server\\share\\alice\\x.txt", L"\\\\server\\share\\alice\\x.txt"},
        {L"\\\\?\\UNC\\server\\share", L"\\\\server\\share"},
        {L"C:\\already\\plain", L"C:\\already\\plain"},
        {L"\\\\server\\share\\plain", L"\\\\server\\share\\plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.final_name)));
        const std::wstring path = path_from_final_path_name(c.final_name);
        EXPECT_EQ(path, c.expected);
        EXPECT_TRUE(is_absolute_path(path));
    }
}

TEST(NetworkPaths, AShareHomeContainsItsShareAndADriveHomeNeverAUncPath) {
    const struct {
        const wchar_t* path;
        const wchar_t* home;
        bool inside;
    } cases[] = {
        {L"\\\\server\\share\\alice\\Docs\\a.txt", L"\\\\server\\share\\alice", true},
        {L"\\\\server\\share\\alice", L"\\\\server\\share\\alice\\", true},
        {L"\\\\server\\share\\alice2\\x", L"\\\\server\\share\\alice", false},
        {L"\\\\server\\other\\alice\\x", L"\\\\server\\share\\alice", false},
        {L"\\\\SERVER\\share\\alice\\x", L"\\\\server\\share\\alice", false},  // server and share match by case
        {L"\\\\server\\share\\alice\\x", L"Z:\\alice", false},  // a mapped drive's home
        {L"\\\\server\\share\\Users\\alice\\x", L"C:\\Users\\alice", false},
        {L"UNC\\server\\share\\alice\\x", L"C:\\Users\\alice", false},
        {L"C:\\Users\\alice\\x", L"\\\\server\\share\\alice", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.path) + L" in " + c.home));
        EXPECT_EQ(path_is_within(c.path, c.home), c.inside);
    }
}

}  // namespace
}  // namespace quenro::platform

#endif
