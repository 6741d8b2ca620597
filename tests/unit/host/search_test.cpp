#include "host/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/display_path.hpp"
#include "unit/host/path_guard_test_home.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/posix/unique_fd.hpp"
#endif

namespace quenro {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

std::multiset<std::string> names_of(const SearchFilesOutput& output) {
    std::multiset<std::string> names;
    for (const auto& m : output.matches) names.insert(m.name);
    return names;
}

class SearchTest : public ::testing::Test {
protected:
    SearchFilesOutput search(const std::string& path, const std::string& pattern,
                             std::optional<std::uint64_t> max_results = std::nullopt) {
        auto result = host_search_files({path, pattern, max_results});
        EXPECT_TRUE(result.ok()) << result.error();
        return result.ok() ? *result : SearchFilesOutput{};
    }
    TempHome home;
};

TEST_F(SearchTest, MatchesWholeNamesWithoutRegardToCase) {
    for (const char* name : {"s/report.txt", "s/NOTES.Txt", "s/abc", "s/upper/ABC", "s/ac", "s/abcd", "s/ lead.txt",
                             "s/\u00c4rger.TXT"})
        home.write(name, "x");
    struct Case {
        const char* pattern;
        std::multiset<std::string> names;
    };
    const std::vector<Case> cases = {
        {"*.TXT", {"report.txt", "NOTES.Txt", " lead.txt", "\u00c4rger.TXT"}},
        {"a?c", {"abc", "ABC"}},
        {"*", {"report.txt", "NOTES.Txt", "abc", "ABC", "ac", "abcd", " lead.txt", "\u00c4rger.TXT"}},
        {"REPORT.txt", {"report.txt"}},
        {"report", {}},
        {" lead*", {" lead.txt"}},
        {"lead*", {}},
        {"\u00e4*", {"\u00c4rger.TXT"}},
        {"*b*d", {"abcd"}},
        {"a*c*", {"abc", "ABC", "ac", "abcd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto found = search("s", c.pattern);
        EXPECT_EQ(names_of(found), c.names);
        EXPECT_FALSE(found.truncated);
        for (const auto& m : found.matches) EXPECT_FALSE(m.is_dir);
    }
    const auto one = search("s", "report.txt");
    ASSERT_EQ(one.matches.size(), 1u);
    EXPECT_EQ(one.matches[0].path, home.text_at("s/report.txt"));
    EXPECT_EQ(one.matches[0].size_bytes, 1u);
}

TEST_F(SearchTest, NewestFirstAndCutToMaxResults) {
    for (int i = 0; i < 150; ++i) {
        const fs::path file = home.write("many/f" + std::to_string(i) + ".log", "");
        ASSERT_TRUE(testing::set_modified(file, 1'000'000 + i * 60));
    }
    const auto found = search("many", "*.log");
    ASSERT_EQ(found.matches.size(), 100u);
    EXPECT_TRUE(found.truncated);
    for (std::size_t i = 0; i < found.matches.size(); ++i) {
        EXPECT_EQ(found.matches[i].name, "f" + std::to_string(149 - i) + ".log");
        EXPECT_EQ(found.matches[i].modified_unix, 1'000'000u + (149 - i) * 60);
    }
    struct Case {
        std::optional<std::uint64_t> max_results;
        std::size_t count;
        bool truncated;
    };
    for (const Case& c : std::vector<Case>{{0, 1, true}, {1, 1, true}, {149, 149, true}, {150, 150, false},
                                           {5000, 150, false}}) {
        const auto cut = search("many", "*.log", c.max_results);
        EXPECT_EQ(cut.matches.size(), c.count) << *c.max_results;
        EXPECT_EQ(cut.truncated, c.truncated) << *c.max_results;
    }
    for (int i = 100; i < 150; ++i) fs::remove(home.at("many/f" + std::to_string(i) + ".log"));
    const auto exact = search("many", "*.log");
    EXPECT_EQ(exact.matches.size(), 100u);
    EXPECT_FALSE(exact.truncated);
}

TEST_F(SearchTest, AtMostOneThousandMatches) {
    for (int i = 0; i < 1001; ++i) home.write("lots/n" + std::to_string(i), "");
    const auto found = search("lots", "n*", 5000);
    EXPECT_EQ(found.matches.size(), 1000u);
    EXPECT_TRUE(found.truncated);
}

TEST_F(SearchTest, SkippedAndGuardedFoldersAreNeverEntered) {
    for (const char* path : {"t/node_modules/hit.txt", "t/target/hit.txt", "t/.git/hit.txt", "t/__pycache__/hit.txt",
                             "t/.venv/hit.txt", "t/credentials/hit.txt",
                             "t/AppData/Local/Microsoft/Credentials/hit.txt", "t/other/Node_Modules/hit.txt",
                             "t/other/Target/hit.txt", "t/.hidden.txt", "t/credentials.d/hit.txt"})
        home.write(path, "x");
    home.write("t/deeper/credentials", "x");
    std::set<std::string> found;
    for (const auto& m : search("t", "*").matches) found.insert(m.path);
    const std::set<std::string> expected = {
        home.text_at("t/other/Node_Modules/hit.txt"), home.text_at("t/other/Target/hit.txt"),
        home.text_at("t/.hidden.txt"), home.text_at("t/credentials.d/hit.txt"),
        home.text_at("t/deeper/credentials"),  // a file of that name is found; reading it is refused
    };
    EXPECT_EQ(found, expected);
}

// Each folder is judged from its name below a folder that passed: blocked
// names and fragments that span several levels are still refused, also with
// the trailing blanks that the guard trims from a path.
TEST_F(SearchTest, BlockedFoldersAreJudgedAsTheirWholePath) {
    // The KELVIN SIGN lower-cases to "k": a name may begin blocked beyond ASCII.
    for (const char* path : {"b/credentials /hit.txt", "b/x/Library/Keychains/hit.txt", "b/.config/gcloud/hit.txt",
                             "b/\u212Aeychains/hit.txt",
                             "b/mylibrary/keychainsold/hit.txt", "b/Library/Other/ok.txt", "b/library keychains/ok.txt",
                             "b/ credentials/ok.txt", "b/credentials x/ok.txt"})
        home.write(path, "x");
    std::set<std::string> found;
    for (const auto& m : search("b", "*").matches) found.insert(m.path);
    const std::set<std::string> expected = {home.text_at("b/Library/Other/ok.txt"),
                                            home.text_at("b/library keychains/ok.txt"),
                                            home.text_at("b/ credentials/ok.txt"),
                                            home.text_at("b/credentials x/ok.txt")};
    EXPECT_EQ(found, expected);
}

#ifndef _WIN32
// Lets this process open no more than `more` descriptors beside those it
// has, for the life of the object.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t more) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // A new descriptor takes the lowest free number below the limit, so
        // counting those open is enough, wherever their numbers lie.
        const auto open = static_cast<rlim_t>(
            std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, open + more);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};
#endif

// Every level holds the next one between two other folders (made in that
// order, so it is listed between them), and whichever of those comes last
// waits while the deep one is walked: more levels wait than handles are held,
// and more than the process may open at once beside what it has.
TEST_F(SearchTest, FindsEveryFileOfATreeDeeperThanTheReadersHeld) {
#ifdef _WIN32
    constexpr int kLevels = 170;  // Wine makes a deep folder slowly
#else
    constexpr int kLevels = 300;
#endif
    std::string level = "deep";
    for (int i = 0; i < kLevels; ++i) {
        home.write(level + "/one/f" + std::to_string(i) + ".hit", "");
        home.make_dir(level + "/a");
        home.write(level + "/two/g" + std::to_string(i) + ".hit", "");
        level += "/a";
    }
    home.write(level + "/bottom.hit", "");
#ifndef _WIN32
    DescriptorLimit limit(200);
#endif
    const auto found = search("deep", "*.HIT", 1000);
    EXPECT_FALSE(found.truncated);
    std::set<std::string> paths;
    for (const auto& m : found.matches) paths.insert(m.path);
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(2 * kLevels + 1));
    EXPECT_EQ(paths.count(home.text_at(level + "/bottom.hit")), 1u);
    EXPECT_EQ(paths.count(home.text_at("deep/a/a/two/g2.hit")), 1u);
}

#ifndef _WIN32

// The same with paths longer than the system takes (4,096 bytes by level
// 100): the folders are made, and must be reopened, by name below each other.
TEST_F(SearchTest, FindsEveryFileBelowPathsLongerThanTheSystemTakes) {
    constexpr int kLevels = 300;
    const std::string long_name(40, 'n');
    // Each level's file waits in a sibling while the next level is walked.
    const auto sibling = testing::sibling_listed_before(home.at("probe"), long_name);
    const std::string& waiting = sibling.name;
    platform::UniqueFd folder(::open(home.make_dir("long").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level <= kLevels; ++level) {
        ASSERT_GE(folder.get(), 0) << level;
        if (level == kLevels) {
            platform::UniqueFd bottom(::openat(folder.get(), "bottom.hit", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            ASSERT_GE(bottom.get(), 0);
            break;
        }
        for (const bool sibling_now : {sibling.made_first, !sibling.made_first})
            ASSERT_EQ(::mkdirat(folder.get(), sibling_now ? waiting.c_str() : long_name.c_str(), 0755), 0);
        const std::string file = waiting + "/f" + std::to_string(level) + ".hit";
        platform::UniqueFd made(::openat(folder.get(), file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        ASSERT_GE(made.get(), 0) << level;
        platform::UniqueFd next(::openat(folder.get(), long_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::swap(folder, next);
    }
    const auto found = search("long", "*.hit", 1000);
    EXPECT_FALSE(found.truncated);
    std::set<std::string> names;
    std::size_t longest = 0;
    for (const auto& m : found.matches) {
        names.insert(m.name);
        longest = std::max(longest, m.path.size());
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kLevels + 1));
    EXPECT_EQ(names.count("bottom.hit"), 1u);
    EXPECT_GT(longest, 12'000u);
}
#endif

TEST_F(SearchTest, WalkOrderDecidesEqualTimes) {
    // Same time everywhere: a folder's files come before any of its subfolders'.
    for (const char* path : {"w/top.txt", "w/a/mid.txt", "w/a/b/low.txt"}) {
        const fs::path file = home.write(path, "");
        ASSERT_TRUE(testing::set_modified(file, 5'000'000));
    }
    const auto found = search("w", "*.txt");
    ASSERT_EQ(found.matches.size(), 3u);
    EXPECT_EQ(found.matches[0].name, "top.txt");
    EXPECT_EQ(found.matches[1].name, "mid.txt");
    EXPECT_EQ(found.matches[2].name, "low.txt");
}

TEST_F(SearchTest, FilesBefore1970SortLast) {
    const fs::path old = home.write("o/old.txt", "");
    const fs::path recent = home.write("o/new.txt", "");
    ASSERT_TRUE(testing::set_modified(old, -1000));
    ASSERT_TRUE(testing::set_modified(recent, 2'000'000));
    const auto found = search("o", "*");
    ASSERT_EQ(found.matches.size(), 2u);
    EXPECT_EQ(found.matches[0].name, "new.txt");
    EXPECT_EQ(found.matches[1].name, "old.txt");
    EXPECT_EQ(found.matches[1].modified_unix, 0u);
}

TEST_F(SearchTest, StartsThatYieldNothingOrFail) {
    home.write("plain.txt", "x");
    for (const char* start : {"plain.txt", "not/there"}) {
        const auto found = search(start, "*");
        EXPECT_TRUE(found.matches.empty()) << start;
        EXPECT_FALSE(found.truncated) << start;
    }
    const std::vector<std::pair<SearchFilesInput, std::string>> failures = {
        {{"~", " \t\u3000", std::nullopt}, "pattern is required"},
        {{"~", "", std::nullopt}, "pattern is required"},
        {{".ssh", "*", std::nullopt},
         "access to credential and key material is blocked on this machine: " + home.text_at(".ssh")},
        {{"", "*", std::nullopt}, "path is required"},
        {{std::string(".ssh\0", 5), "*", std::nullopt}, "path holds a NUL character"},
    };
    for (const auto& [input, error] : failures) {
        const auto result = host_search_files(input);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), error);
    }
}

TEST_F(SearchTest, LinksAreFilesAndNeverFollowed) {
    TempHome outside;
    TempHome::set(home.text());
    outside.write("found-through-link.txt", "x");
    home.make_dir("l");
    if (!testing::try_make_dir_link(outside.path(), home.at("l/link")))
        GTEST_SKIP() << "Wine cannot create symbolic links or junctions; runs on linux";
    const auto found = search("l", "*");
    ASSERT_EQ(found.matches.size(), 1u);
    EXPECT_EQ(found.matches[0].name, "link");
    EXPECT_FALSE(found.matches[0].is_dir);
}

#ifndef _WIN32
// Wine takes minutes to create 200,000 files, so the bound is shown on linux.
TEST_F(SearchTest, StopsAfterTwoHundredThousandEntries) {
    const fs::path root = home.make_dir("huge");
    for (int d = 0; d < 40; ++d) {
        const fs::path folder = root / ("d" + std::to_string(d));
        fs::create_directory(folder);
        for (int f = 0; f < 5'000; ++f) {
            const std::string file = folder.native() + "/f" + std::to_string(f) + (f == 0 ? ".hit" : "");
            const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    // 40 folders and 200,000 files: the walk gives up before the last folder's
    // last entries.
    const auto found = search("huge", "*.hit", 1000);
    EXPECT_TRUE(found.truncated);
    EXPECT_GE(found.matches.size(), 39u);
    EXPECT_LE(found.matches.size(), 40u);

    fs::remove(root / "d0" / "f1");
    fs::remove(root / "d0" / "f2");
    fs::remove(root / "d0" / "f3");
    fs::remove(root / "d0" / "f4");
    fs::remove(root / "d0" / "f5");
    fs::remove(root / "d1" / "f1");
    // 199,994 files + 40 folders = 200,034 entries: still over.
    EXPECT_TRUE(search("huge", "*.hit", 1000).truncated);
    for (int f = 1; f < 40; ++f) fs::remove(root / "d2" / ("f" + std::to_string(f)));
    // 199,955 + 40 = 199,995 entries: the whole tree is walked.
    const auto whole = search("huge", "*.hit", 1000);
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(whole.matches.size(), 40u);
}
#endif

#ifndef _WIN32
// Defined only under AddressSanitizer, whose allocator holds freed memory
// back for a while and so needs more than a search keeps.
extern "C" void __asan_init() __attribute__((weak));

// The exit code of a search for the ten newest "*.hit" below `start`, with
// the data segment bounded to what the process has and `more` bytes: 0 when
// it answers them.
int search_with_bounded_data(const char* start, rlim_t more) {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t data = 0;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) data = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    const rlimit bounded{data + more, data + more};
    if (data == 0 || ::setrlimit(RLIMIT_DATA, &bounded) != 0) return 2;
    const auto found = host_search_files({start, "*.hit", 10});
    return found.ok() && found->matches.size() == 10 && found->truncated ? 0 : 1;
}

// A chain of folders with a match at every level: kept whole until the end,
// the matches' paths alone took the square of the depth. Only the best
// `max_results` are kept while walking, so the search fits in a few
// megabytes of data beyond what the process has, in a child whose data
// segment is bounded so.
TEST_F(SearchTest, ADeepChainOfMatchesKeepsOnlyTheBest) {
    if (&__asan_init != nullptr) GTEST_SKIP() << "the sanitizers' allocator keeps freed memory back";
    constexpr int kLevels = 5'000;  // about 25 MB of paths
    platform::UniqueFd folder(::open(home.make_dir("chain").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < kLevels; ++level) {
        ASSERT_GE(folder.get(), 0) << level;
        const std::string file = "m" + std::to_string(level) + ".hit";
        platform::UniqueFd made(::openat(folder.get(), file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        ASSERT_GE(made.get(), 0) << level;
        ASSERT_EQ(::mkdirat(folder.get(), "c", 0755), 0);
        platform::UniqueFd next(::openat(folder.get(), "c", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::swap(folder, next);
    }
    EXPECT_EXIT(std::_Exit(search_with_bounded_data("chain", 8u << 20)), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace quenro
