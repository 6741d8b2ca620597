#include "lib/run.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "common/utf8.hpp"
#else
#include <pthread.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#endif

namespace quenro {
namespace {

#ifdef _WIN32
std::string current_thread_name() {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    auto get = reinterpret_cast<GetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR text = nullptr;
    if (!get || FAILED(get(GetCurrentThread(), &text))) return "<unnamed>";
    std::string name = wide_to_utf8(text);
    LocalFree(text);
    return name;
}

// The whole reservation: the stack may grow to it.
std::size_t current_stack_bytes() {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return static_cast<std::size_t>(high - low);
}
#else
std::string current_thread_name() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

std::size_t current_stack_bytes() {
    pthread_attr_t attributes;
    std::size_t stack = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    return stack;
}
#endif

// Reports, through its own failure, the thread it ran on: its name and stack size.
shell::AppContext failing_context_reporting_its_thread(shell::EmbeddedAssetTable) {
    throw std::runtime_error("built on " + current_thread_name() + " with " + std::to_string(current_stack_bytes()) +
                             " bytes");
}

TEST(RunDeathTest, ContextBuildFailureEndsWith101BeforeAnyWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole of standard error, anchored: the thread's own report, then the
    // start routine's line, and nothing from the window shell after it.
    EXPECT_EXIT(run_with(failing_context_reporting_its_thread), ::testing::ExitedWithCode(101),
                "^fatal error on thread 'gen-app-context': built on gen-app-context with 8388608 bytes\r?\n"
                "the generated application context failed during its creation\r?\n$");
}

TEST(RunDeathTest, NonStandardThrowIsAFailureToo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_with([](shell::EmbeddedAssetTable) -> shell::AppContext { throw 42; }),
                ::testing::ExitedWithCode(101), "the generated application context failed during its creation\r?\n$");
}

#ifdef _WIN32
TEST(RunDeathTest, ShellThatCannotBeBuiltEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The real context builds; this build has no web view to build the shell on.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(101),
                "^fatal error: error while running the Quenro window shell: this build has no web view \\(WebView2 "
                "is not part of the windows build\\)\r?\n$");
}
#else
// Leaves this process a little address space beyond what it maps now: enough
// to go on, too little for another thread's 8 MiB stack.
void leave_no_room_for_a_big_stack() {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t mapped = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) mapped = std::stoull(line.substr(7)) * 1024;
    const rlim_t limit = mapped + 2 * 1024 * 1024;
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
}

TEST(RunDeathTest, ContextThreadThatCannotBeCreatedEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            leave_no_room_for_a_big_stack();
            run_with([](shell::EmbeddedAssetTable) -> shell::AppContext { std::_Exit(7); });
        },
        ::testing::ExitedWithCode(101),
        "^fatal error: unable to create thread with 8MiB stack: .+ \\(os error [0-9]+\\)\n$");
}

TEST(RunDeathTest, ShellThatCannotBeBuiltEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The real context builds; with no display the shell cannot.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            run();
        },
        ::testing::ExitedWithCode(101), "fatal error: error while running the Quenro window shell: cannot open the display");
}
#endif

}  // namespace
}  // namespace quenro
