/*
 * Checks which names the system shows after a thread is named. On Windows, naming the main thread
 * must change that thread's description. On Linux it must leave the process name alone, while a
 * newly started thread does carry its name.
 */
#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <fstream>
#endif

namespace quenro {
namespace {

#ifdef _WIN32
std::wstring current_thread_description() {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // Looked up at run time, so the test program still loads where kernel32 lacks the function;
    // the marker text then fails the comparison.
    auto get = reinterpret_cast<GetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (!get) return L"<no GetThreadDescription>";
    PWSTR text = nullptr;
    if (FAILED(get(GetCurrentThread(), &text))) return L"<failed>";
    std::wstring copy(text);
    LocalFree(text);
    return copy;
}

TEST(ThreadNames, TheMainThreadIsNamedWhereTheSystemKeepsThreadAndProcessApart) {
    platform::name_main_thread("main");
    EXPECT_EQ(current_thread_description(), L"main");
}
#else
std::string process_name() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(ThreadNames, TheProcessKeepsItsNameOnLinux) {
    // gtest runs the test on the main thread, whose name ps, top and pkill show.
    const std::string before = process_name();
    platform::name_main_thread("main");
    EXPECT_EQ(process_name(), before);

    std::string named;
    ASSERT_TRUE(platform::run_on_new_thread("gen-app-context", 1 << 20, [&] {
                    char buffer[16] = {};
                    // Linux keeps at most 15 characters and a closing null, which
                    // "gen-app-context" fills exactly.
                    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
                    named = buffer;
                }).ok());
    EXPECT_EQ(named, "gen-app-context");
    EXPECT_EQ(process_name(), before);
}
#endif

}  // namespace
}  // namespace quenro
