// The start routine exists only where there is a window shell.
#if !defined(_WIN32)

#include "lib/run.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace quenro {
namespace {

// Reports, through its own failure, the thread it ran on: its name and stack size.
shell::AppContext failing_context_reporting_its_thread(shell::EmbeddedAssetTable) {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    pthread_attr_t attributes;
    std::size_t stack = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    throw std::runtime_error(std::string("built on ") + name + " with " + std::to_string(stack) + " bytes");
}

TEST(RunDeathTest, ContextBuildFailureEndsWith101BeforeAnyWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole of standard error, anchored: the thread's own report, then the
    // start routine's line, and nothing from the window shell after it.
    EXPECT_EXIT(run_with(failing_context_reporting_its_thread), ::testing::ExitedWithCode(101),
                "^fatal error on thread 'gen-app-context': built on gen-app-context with 8388608 bytes\n"
                "the generated application context failed during its creation\n$");
}

TEST(RunDeathTest, NonStandardThrowIsAFailureToo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_with([](shell::EmbeddedAssetTable) -> shell::AppContext { throw 42; }),
                ::testing::ExitedWithCode(101), "the generated application context failed during its creation\n$");
}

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

}  // namespace
}  // namespace quenro

#endif
