#include "host/path_guard.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/display_path.hpp"
#include "unit/host/path_guard_test_home.hpp"
#include "unit/host/wine_file_system.hpp"

#ifndef _WIN32
#include <cstdlib>
#include <memory>

#include "unit/host/lookup_stepper.hpp"
#endif

namespace quenro {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// Expected texts: "{home}" is the home directory, "|" the platform's separator.
std::string expand(std::string text, const TempHome& home) {
    for (auto& c : text)
        if (c == '|') c = kSep;
    const std::string marker = "{home}";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
        text.replace(at, marker.size(), home.text());
    return text;
}

struct GuardCase {
    const char* input;
    const char* expected;  // the resolved path, or the error text when `fails`
    bool fails;
};

const std::string kOutside = "path is outside the accessible area ({home}): ";
const std::string kBlocked = "access to credential and key material is blocked on this machine: ";

void check(const GuardCase& c, const TempHome& home) {
    SCOPED_TRACE(std::string("input: ") + c.input);
    const auto result = resolve_guarded_path(c.input);
    if (c.fails) {
        ASSERT_FALSE(result.ok()) << display_path(*result);
        EXPECT_EQ(result.error(), expand(c.expected, home));
    } else {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(display_path(*result), expand(c.expected, home));
    }
}

class PathGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.make_dir("Docs/Notes");
        home.write("Docs/a.txt", "a");
    }
    TempHome home;
};

TEST_F(PathGuardTest, ResolvesHomeFormsRelativeAndMissingTails) {
    const std::vector<GuardCase> cases = {
        {" ~ ", "{home}", false},
        {"~/", "{home}", false},
        {"~\\", "{home}", false},
        {"\t~/Docs\u00A0\u3000", "{home}|Docs", false},
        {"Docs", "{home}|Docs", false},
        {"Docs/Notes/", "{home}|Docs|Notes", false},
        {"./Docs/./a.txt", "{home}|Docs|a.txt", false},
        {"Docs/x/y/z", "{home}|Docs|x|y|z", false},
        {"~backup", "{home}|~backup", false},
        {"Docs/Notes/..", "{home}|Docs", false},
        {"Docs/a.txt/child", "{home}|Docs|a.txt|child", false},
        {"missing/sub/..", "cannot resolve path: {home}|missing/sub/..", true},
        {"", "path is required", true},
        {" \t\r\n\u2028", "path is required", true},
    };
    for (const auto& c : cases) check(c, home);
}

TEST_F(PathGuardTest, DotDotAfterAMissingName) {
#ifdef _WIN32
    // The text rule takes ".." away before the disk is asked.
    check({"missing/..", "{home}", false}, home);
#else
    // realpath needs every component before ".." to exist.
    check({"missing/..", "cannot resolve path: {home}|missing/..", true}, home);
#endif
}

TEST_F(PathGuardTest, RefusesPathsOutsideTheHome) {
    const fs::path sibling = fs::path(home.path().native() + path_from_utf8("x").native());
    fs::create_directories(sibling);
    const std::string sibling_text = display_path(sibling);
    const std::string parent_text = display_path(home.path().parent_path());
#ifdef _WIN32
    const std::string other_root = "Z:\\";  // Wine's view of "/"
    const std::string other_root_resolved = "Z:\\";
#else
    const std::string other_root = "/";
    const std::string other_root_resolved = "/";
#endif
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"..", kOutside + parent_text},
        {"../", kOutside + parent_text},
        {"Docs/../../", kOutside + parent_text},
        {sibling_text, kOutside + sibling_text},
        {sibling_text + "/new.txt", kOutside + sibling_text + kSep + "new.txt"},
        {other_root, kOutside + other_root_resolved},
    };
    for (const auto& [input, expected] : cases) check({input.c_str(), expected.c_str(), true}, home);
    fs::remove_all(sibling);
}

TEST_F(PathGuardTest, BlocksCredentialMaterial) {
    home.make_dir(".ssh");
    home.make_dir("mylibrary/keychainsold");
    const std::vector<GuardCase> blocked = {
        {".ssh", ".ssh", true},
        {".ssh/id_ed25519.pub", ".ssh|id_ed25519.pub", true},
#ifdef _WIN32
        {".SSH/known_hosts", ".ssh|known_hosts", true},  // the stored case comes back
#else
        {".SSH/known_hosts", ".SSH|known_hosts", true},  // a folder of its own, blocked as well
#endif
        {".git-credentials", ".git-credentials", true},
        {"credentials", "credentials", true},
        {"Docs/Credentials/token", "Docs|Credentials|token", true},
        {".kern", ".kern", true},
        {"AppData/Roaming/Microsoft/Crypto/RSA", "AppData|Roaming|Microsoft|Crypto|RSA", true},
        {"appdata/ROAMING/microsoft/CRYPTO", "appdata|ROAMING|microsoft|CRYPTO", true},
        {"AppData/Local/Microsoft/Credentials", "AppData|Local|Microsoft|Credentials", true},
        {".config/gcloud/creds.db", ".config|gcloud|creds.db", true},
        {"mylibrary/keychainsold/f", "mylibrary|keychainsold|f", true},
        {"Library/Keychains", "Library|Keychains", true},
        // KELVIN SIGN lower-cases to "k" only by the full Unicode mapping.
        {".\u212Aube", ".\u212Aube", true},
        {"x/ID_RSA", "x|ID_RSA", true},
#ifdef _WIN32
        // Missing names that windows shortens to a blocked one when it
        // creates them: a stream suffix, trailing dots and blanks.
        {"id_rsa. .", "id_rsa. .", true},
        {".aws.\\config", ".aws.|config", true},
        {"credentials::$DATA", "credentials::$DATA", true},
        {"AppData/Roaming/Microsoft./Crypto/k", "AppData|Roaming|Microsoft.|Crypto|k", true},
#endif
    };
    for (const auto& c : blocked) {
        const std::string expected = kBlocked + "{home}|" + c.expected;
        check({c.input, expected.c_str(), true}, home);
    }
    const std::vector<GuardCase> allowed = {
        {"my.ssh", "{home}|my.ssh", false},
        {".sshx", "{home}|.sshx", false},
        {"credentials.txt", "{home}|credentials.txt", false},
        {"keychain", "{home}|keychain", false},
        {"Docs/\u0130d_rsa", "{home}|Docs|\u0130d_rsa", false},  // lower-cases to "i\u0307d_rsa"
    };
    for (const auto& c : allowed) check(c, home);
}

TEST_F(PathGuardTest, WithoutAHomeDirectory) {
    const std::string existing = home.text();
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        TempHome::set(value ? std::optional<std::string>(value) : std::nullopt);
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"~", "cannot resolve the home directory"},
            {"~/Docs", "cannot resolve the home directory"},
            {"Docs", "no working directory to resolve a relative path against"},
            {existing, "no accessible directory is configured on this machine"},
        };
        for (const auto& [input, expected] : cases) check({input.c_str(), expected.c_str(), true}, home);
    }
}

TEST_F(PathGuardTest, RefusesANulCharacterBeforeAnythingElse) {
    // The system would act on the text before the NUL, which the blocklist
    // and the area check never saw.
    const std::vector<std::string> inputs = {
        std::string("~/.git-credentials\0", 19),
        std::string(".netrc\0.txt", 11),
        std::string(".ssh\0/../notes", 15),
        std::string("\0", 1),
        std::string("  \0  ", 5),
        std::string("/etc/passwd\0", 12),
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(::testing::PrintToString(input));
        const auto result = resolve_guarded_path(input);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "path holds a NUL character");
    }
}

// Whatever spelling of its folder the home variable holds, the paths that
// resolve into that folder lie inside it; a refusal still names the home as
// typed.
void expect_home_contains_its_files(const std::string& typed, const fs::path& resolved_home, const fs::path& outside) {
    SCOPED_TRACE("home typed as " + typed);
    TempHome::set(typed);
    const std::string sep(1, kSep);
    const std::vector<std::pair<std::string, fs::path>> inside = {
        {"~", resolved_home},
        {"~" + sep + "Docs" + sep + "a.txt", resolved_home / "Docs" / "a.txt"},
        {"~" + sep + "sub" + sep + "f.txt", resolved_home / "sub" / "f.txt"},
        {"Docs" + sep + "Notes", resolved_home / "Docs" / "Notes"},
    };
    for (const auto& [input, expected] : inside) {
        SCOPED_TRACE(input);
        const auto result = resolve_guarded_path(input);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(display_path(*result), display_path(expected));
    }
    const auto refused = resolve_guarded_path(display_path(outside));
    ASSERT_FALSE(refused.ok()) << display_path(*refused);
    EXPECT_EQ(refused.error(), "path is outside the accessible area (" + typed + "): " + display_path(outside));
}

TEST_F(PathGuardTest, EverySpellingOfTheHomeContainsItsFiles) {
    const std::string real = home.text();
    const std::string sep(1, kSep);
    std::vector<std::string> spellings = {real, real + sep, real + sep + "." + sep, real + sep + "Docs" + sep + ".."};
#ifdef _WIN32
    std::string upper = real;  // another letter case than the folders have on disk
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string forward = real;
    for (auto& c : forward)
        if (c == '\\') c = '/';
    spellings.insert(spellings.end(), {upper, "\\\\?\\" + real, forward});
    wchar_t short_name[MAX_PATH];
    const DWORD length = GetShortPathNameW(home.path().c_str(), short_name, MAX_PATH);
    if (length > 0 && length < MAX_PATH && display_path(fs::path(short_name)) != real)
        spellings.push_back(display_path(fs::path(short_name)));
#endif
    TempHome other;  // a place for a link to the home
    if (testing::try_make_dir_link(home.path(), other.at("link-to-home")))
        spellings.push_back(other.text_at("link-to-home"));
    for (const auto& typed : spellings) expect_home_contains_its_files(typed, home.path(), home.path().parent_path());
}

#ifdef _WIN32
// A profile moved onto another drive: the system names every file in it by
// that drive, whether the home variable names the old place or the new.
TEST_F(PathGuardTest, AHomeTheSystemNamesByAnotherDriveContainsItsFiles) {
    testing::WineDriveForFolder drive(home.path().parent_path());
    if (!drive.root())
        GTEST_SKIP() << "no drive letter can be given to a folder here (made through Wine's mount manager): "
                     << drive.why_not();
    const fs::path moved = fs::path(*drive.root()) / home.path().filename();  // such as "Y:\quenro-home-1"
    ASSERT_EQ(platform::canonical_path(home.at("Docs")), moved / "Docs");
    // The old place, the new drive, and the new drive in the device form.
    for (const std::string& typed : {home.text(), display_path(moved), "\\\\?\\" + display_path(moved)})
        expect_home_contains_its_files(typed, moved, moved.parent_path());
}

// A home on a share contains what lies on the share, in the absolute form
// that the tools can open; a home on a drive never contains the share. Under
// Wine a share is a folder of the prefix, whose files the system names by a
// drive; on windows the home's own drive is reached as its administrative
// share, whose files the system names by the share.
TEST_F(PathGuardTest, AShareHomeContainsItsFilesInTheirAbsoluteForm) {
    testing::WineShareFolder wine_share(L"alice");
    std::string typed;
    fs::path local;
    if (wine_share.folder()) {
        typed = display_path(fs::path(*wine_share.folder()));
        local = wine_share.local();
    } else {
        typed = "\\\\localhost\\" + home.text().substr(0, 1) + "$" + home.text().substr(2);
        local = home.path();
        std::error_code error;
        if (!fs::is_directory(path_from_utf8(typed), error))
            GTEST_SKIP() << "no network share can be made here (Wine's prefix, or this drive's administrative share)";
    }
    fs::create_directories(local / L"Docs");
    std::ofstream(local / L"Docs" / L"a.txt") << "a";
    const auto share_home = platform::canonical_path(path_from_utf8(typed));
    ASSERT_TRUE(share_home);
    ASSERT_TRUE(platform::is_absolute_path(*share_home)) << display_path(*share_home);
    TempHome::set(typed);
    for (const std::string& input : std::vector<std::string>{"~\\Docs\\a.txt", typed + "\\Docs\\a.txt", "Docs\\new\\b.txt"}) {
        SCOPED_TRACE(input);
        const auto result = resolve_guarded_path(input);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_TRUE(platform::is_absolute_path(*result)) << display_path(*result);
        EXPECT_EQ(display_path(*result), display_path(*share_home / path_from_utf8(input.substr(input.find("Docs")))));
    }
    // The drive-letter home next to it does not contain the share.
    TempHome::set(home.text());
    const auto outside = resolve_guarded_path(typed + "\\Docs");
    ASSERT_FALSE(outside.ok()) << display_path(*outside);
    EXPECT_EQ(outside.error().rfind(expand(kOutside, home), 0), 0u) << outside.error();
}
#endif

TEST_F(PathGuardTest, ReadsTheHomeVariableAtEveryCall) {
    ASSERT_TRUE(resolve_guarded_path("Docs").ok());
    TempHome other;  // points the variable elsewhere
    const auto moved = resolve_guarded_path("Docs");
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(display_path(*moved), other.text_at("Docs"));
}

TEST_F(PathGuardTest, LinksAreResolvedBeforeTheAreaCheck) {
    TempHome outside;  // a second folder; the variable now names it, so restore ours
    TempHome::set(home.text());
    outside.make_dir("secret");
    if (!testing::try_make_dir_link(outside.at("secret"), home.at("out")))
        GTEST_SKIP() << "this system refuses to create symbolic links (Wine cannot create symbolic links or "
                        "junctions, so the link cases run on linux only)";
    ASSERT_TRUE(testing::try_make_dir_link(home.at("Docs"), home.at("in")));
    ASSERT_TRUE(testing::try_make_file_link(outside.at("gone"), home.at("dangling")));
    const std::string target = outside.text_at("secret");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"out", kOutside + target},
        {"out/new.txt", kOutside + target + kSep + "new.txt"},
        // A dangling link is never a name that is merely missing.
        {"dangling", "cannot resolve path: {home}|dangling"},
        {"dangling/x", "cannot resolve path: {home}|dangling/x"},
    };
    for (const auto& [input, expected] : cases) check({input.c_str(), expected.c_str(), true}, home);
    check({"in/Notes", "{home}|Docs|Notes", false}, home);
}

#ifdef _WIN32
TEST_F(PathGuardTest, RestoresStoredCaseAndKeepsTheMissingTailAsTyped) {
    check({"DOCS\\nOTES\\New\\File.TXT", "{home}|Docs|Notes|New|File.TXT", false}, home);
}

TEST_F(PathGuardTest, DriveLetterMatchesInEitherCase) {
    std::string lowered = home.text();
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    TempHome::set(lowered);
    const auto result = resolve_guarded_path("~\\Docs");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(display_path(*result), home.text_at("Docs"));
}

TEST_F(PathGuardTest, DriveRelativeAndRootedForms) {
    // "\Docs" keeps the home's drive and replaces the rest: outside.
    const std::string drive = home.text().substr(0, 2);
    const auto rooted = resolve_guarded_path("\\");
    ASSERT_FALSE(rooted.ok());
    EXPECT_EQ(rooted.error(), expand(kOutside, home) + drive + "\\");
    // The device form is absolute and comes back without its prefix.
    const std::string device = "\\\\?\\" + home.text() + "\\Docs";
    check({device.c_str(), "{home}|Docs", false}, home);
    // Network shares cannot be made under Wine: the share forms are checked
    // on the path rules directly (unit/platform/network_path_test.cpp).
}
#else
TEST_F(PathGuardTest, NamesAreCaseSensitiveAndBackslashIsOrdinary) {
    check({"DOCS/x", "{home}|DOCS|x", false}, home);
    check({"Docs\\..\\..", "{home}|Docs\\..\\..", false}, home);
}

// The one walk resolves links as realpath does: relative and absolute
// targets, chains of them, ".." after a link (the target's parent), a link to
// a file; the names below the deepest existing one come as typed.
TEST_F(PathGuardTest, ResolvesLinksAsRealpathDoes) {
    home.make_dir("Docs/Notes/Deep");
    home.write("Docs/Notes/n.txt", "n");
    const auto link = [&](const char* target, const char* name) {
        ASSERT_TRUE(testing::try_make_file_link(target, home.at(name))) << name;
    };
    link("Docs/Notes", "rel");
    link(home.at("Docs/Notes").c_str(), "abs");
    link("rel", "chain");
    link("../a.txt", "Docs/Notes/up");
    link("Notes/n.txt", "Docs/file");
    link("loop2", "loop1");
    link("loop1", "loop2");
    const auto real = [](const fs::path& path) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        return resolved ? std::optional<fs::path>(resolved.get()) : std::nullopt;
    };
    for (const char* existing : {"rel", "abs", "chain/Deep", "chain/../a.txt", "rel/..", "abs/Deep/../..",
                                 "Docs/Notes/up", "Docs/file", "chain/./Deep//", "Docs/Notes/Deep/../../../Docs"}) {
        SCOPED_TRACE(existing);
        const auto expected = real(home.at(existing));
        ASSERT_TRUE(expected.has_value());
        const auto resolved = resolve_guarded_path(existing);
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        EXPECT_EQ(*resolved, *expected);
    }
    check({"chain/Deep/new/er", "{home}|Docs|Notes|Deep|new|er", false}, home);
    check({"Docs/file/x", "{home}|Docs|Notes|n.txt|x", false}, home);
    for (const char* refused : {"loop1", "loop1/x", "chain/missing/..", "Docs/file/.."}) {
        const std::string expected = std::string("cannot resolve path: {home}|") + refused;
        check({refused, expected.c_str(), true}, home);
    }
}

// A path as deep as the tree below it and as deep again in missing names is
// resolved in one walk: a few lookups per name, however deep. Asking for the
// canonical form of every shorter path in turn walks every existing level
// again for each missing name, which grows with the cube of the depth.
TEST_F(PathGuardTest, ADeepPathCostsAFewLookupsPerName) {
    constexpr int kLevels = 300;
    std::string existing = "t";
    for (int i = 1; i < kLevels; ++i) existing += "/t";
    home.make_dir(existing);
    const std::string requested = existing + "/" + existing;
    const fs::path expected = home.at(requested);
    testing::LookupStepper stepper;
    Result<fs::path> resolved = fail("not run");
    const int lookups = stepper.lookups_of([&] { resolved = resolve_guarded_path(requested); });
    if (lookups < 0) GTEST_SKIP() << "seccomp user notification is not available";
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    EXPECT_EQ(*resolved, expected);
    // The home is resolved too, to compare against.
    EXPECT_LE(lookups, 2 * (kLevels + 20));
}
#endif

}  // namespace
}  // namespace quenro
