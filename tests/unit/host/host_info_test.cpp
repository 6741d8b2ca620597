/*
 * Sets environment variables, calls host_info() and compares the fields it returns, so each
 * setting must be in place before the call. The home variable is checked on every platform; the
 * computer name and system version depend on the platform and have their own tests in the two
 * halves of the #ifdef. Outside Windows a shell script named uname, alone on PATH, makes both
 * values predictable and can be told to fail, while the last test asks the real system.
 */
#include "host/host_info.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "unit/host/path_guard_test_home.hpp"
#include "support/scoped_env.hpp"

namespace quenro {
namespace {

using testing::ScopedEnv;
using testing::TempHome;

// In both variables nullopt means unset and "" means set but empty; the rows rely on the
// difference, as only an unset COMPUTERNAME lets HOSTNAME be used.
struct NameCase {
    const char* name;
    std::optional<std::string> computername;
    std::optional<std::string> hostname;
    std::string expected;
};

// One process changes the variable between calls, so a value kept from the first call would fail
// here. Blanks stay untrimmed, and empty and unset both give "".
TEST(HostInfo, ReportsTheHomeVariableAsSetOrEmpty) {
    TempHome home;
    EXPECT_EQ(host_info().workdir, home.text());
    TempHome::set(" spaced ");
    EXPECT_EQ(host_info().workdir, " spaced ");
    TempHome::set("");
    EXPECT_EQ(host_info().workdir, "");
    TempHome::set(std::nullopt);
    EXPECT_EQ(host_info().workdir, "");
}

#ifdef _WIN32
TEST(HostInfo, NamesTheComputerFromTheVariables) {
    // Wine has no uname, so an empty or missing name ends at the last resort.
    const NameCase cases[] = {
        {"COMPUTERNAME as set, blanks kept", "  box  ", "other", "  box  "},
        {"HOSTNAME only when COMPUTERNAME is unset", std::nullopt, "named", "named"},
        {"an empty COMPUTERNAME does not lead to HOSTNAME", "", "named", "this computer"},
        {"neither set", std::nullopt, std::nullopt, "this computer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv computername("COMPUTERNAME", c.computername);
        ScopedEnv hostname("HOSTNAME", c.hostname);
        EXPECT_EQ(host_info().hostname, c.expected);
    }
}

TEST(HostInfo, ReportsWindowsAndTheVersionLine) {
    const HostInfo info = host_info();
    EXPECT_EQ(info.platform, "windows");
    // "ver" prints a blank line, the version line and a line break.
    EXPECT_EQ(info.os_version.rfind("Microsoft Windows", 0), 0u) << info.os_version;
    EXPECT_EQ(info.os_version.find_first_of("\r\n"), std::string::npos) << info.os_version;
}
#else
// The order of the members matters: path_ is built from home, so home must be declared first, and
// it outlives path_ because members are destroyed in reverse.
class FakeUnameTest : public ::testing::Test {
protected:
    // PATH holds only this folder, so the script names its shell by full path. The extra blanks,
    // the leading empty line and the text on stderr must not show in the result: "  fake-node \n"
    // has to come back as "fake-node".
    void SetUp() override {
        // Answers like uname; QUENRO_FAKE_UNAME picks a misbehaviour.
        const auto script = home.write("bin/uname",
                                       "#!/bin/sh\n"
                                       "case \"$QUENRO_FAKE_UNAME\" in\n"
                                       "  fail) echo broken; exit 1 ;;\n"
                                       "  blank) printf ' \\n\\t\\n'; exit 0 ;;\n"
                                       "esac\n"
                                       "echo noise >&2\n"
                                       "case \"$1\" in\n"
                                       "  -n) printf '  fake-node \\n' ;;\n"
                                       "  -sr) printf '\\nFakeOS 1.0\\n' ;;\n"
                                       "esac\n");
        // Without the execute permission the script could not be started, and the rows expecting
        // its answers would fail.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        home.make_dir("empty");
    }
    TempHome home;
    ScopedEnv path_{"PATH", home.text_at("bin")};
};

TEST_F(FakeUnameTest, NamesTheComputerInTheFallbackOrder) {
    const NameCase cases[] = {
        {"COMPUTERNAME as set, blanks kept", "  box  ", "other", "  box  "},
        {"HOSTNAME only when COMPUTERNAME is unset", std::nullopt, "named", "named"},
        {"an empty COMPUTERNAME goes to uname, not HOSTNAME", "", "named", "fake-node"},
        {"an empty HOSTNAME goes to uname", std::nullopt, "", "fake-node"},
        {"bytes that cannot be shown become U+FFFD", "box\xFF", std::nullopt, "box\xEF\xBF\xBD"},
        {"neither set", std::nullopt, std::nullopt, "fake-node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv computername("COMPUTERNAME", c.computername);
        ScopedEnv hostname("HOSTNAME", c.hostname);
        EXPECT_EQ(host_info().hostname, c.expected);
    }
}

// With both variables unset, the name can come only from uname or the last resort. "fail" prints
// text before exiting with 1, so output of a failed run must not be used; "blank" exits with 0,
// but nothing is left after trimming.
TEST_F(FakeUnameTest, FallsBackWhenUnameGivesNothing) {
    ScopedEnv computername("COMPUTERNAME", std::nullopt);
    ScopedEnv hostname("HOSTNAME", std::nullopt);
    enum class Search { fake_first, empty_folder, no_path };
    struct Case {
        const char* name;
        std::optional<std::string> mode;
        Search search;
        std::string hostname;
        std::string os_version;
    };
    const Case cases[] = {
        {"uname answers", std::nullopt, Search::fake_first, "fake-node", "FakeOS 1.0"},
        {"uname fails", "fail", Search::fake_first, "this computer", ""},
        {"uname prints only blanks", "blank", Search::fake_first, "this computer", ""},
        {"no uname anywhere", std::nullopt, Search::empty_folder, "this computer", ""},
        {"no PATH at all", std::nullopt, Search::no_path, "this computer", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv mode("QUENRO_FAKE_UNAME", c.mode);
        // Stays empty for fake_first, which leaves the fixture's PATH in force. With no PATH, a
        // lookup that turned to default system folders, as execvp does, could find the real uname
        // and fail the row.
        std::optional<ScopedEnv> path;
        if (c.search == Search::empty_folder) path.emplace("PATH", home.text_at("empty"));
        if (c.search == Search::no_path) path.emplace("PATH", std::nullopt);
        const HostInfo info = host_info();
        EXPECT_EQ(info.platform, "linux");
        EXPECT_EQ(info.hostname, c.hostname);
        EXPECT_EQ(info.os_version, c.os_version);
    }
}

// A plain TEST without the fixture, so PATH is the process's own and must lead to a uname. The
// name differs by machine, hence only the check that it is not empty.
TEST(HostInfo, ReportsLinuxAndTheRealSystem) {
    const HostInfo info = host_info();
    EXPECT_EQ(info.platform, "linux");
    EXPECT_EQ(info.os_version.rfind("Linux ", 0), 0u) << info.os_version;
    EXPECT_FALSE(info.hostname.empty());
}
#endif

}  // namespace
}  // namespace quenro
