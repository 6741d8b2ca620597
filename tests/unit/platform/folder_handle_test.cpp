#include "platform/folder_handle.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/directory_reader.hpp"
#include "platform/file_access.hpp"
#include "unit/host/path_guard_test_home.hpp"

namespace quenro::platform {
namespace {

using quenro::testing::TempHome;
namespace fs = std::filesystem;

NativePath native(const char* text) { return fs::path(text).native(); }

class FolderHandleTest : public ::testing::Test {
protected:
    TempHome home;
};

TEST_F(FolderHandleTest, NoLinkAnywhereInThePath) {
    home.write("real/sub/f.txt", "f");
    if (!quenro::testing::try_make_dir_link(home.at("real"), home.at("link")))
        GTEST_SKIP() << "this system cannot create symbolic links (Wine cannot)";
    EXPECT_TRUE(FolderHandle::open(home.at("real/sub")).ok());
    for (const char* through : {"link", "link/sub"}) {
        const auto opened = FolderHandle::open(home.at(through));
        EXPECT_FALSE(opened.ok()) << through;
    }
    // Nor when making folders: nothing appears where the link points.
    EXPECT_FALSE(FolderHandle::create(home.at("link/new/deeper")).ok());
    EXPECT_FALSE(fs::exists(home.at("real/new")));
    // Below a held folder, the link's own name is refused as well.
    const auto top = FolderHandle::open(home.path());
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_FALSE(top->open_folder(native("link")).ok());
    EXPECT_FALSE(file_status(*top, native("link")).ok());
    EXPECT_FALSE(ReadOnlyFile::open(*top, native("link")).ok());
}

TEST_F(FolderHandleTest, OnlySingleNamesBelowAFolder) {
    home.write("a/b/f.txt", "f");
    const auto a = FolderHandle::open(home.at("a"));
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_TRUE(a->open_folder(native("b")).ok());
    EXPECT_TRUE(file_status(*a, native(".")).ok());
    for (const char* name : {"", "..", "b/..", "../a"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(is_single_name(native(name)));
        EXPECT_FALSE(a->open_folder(native(name)).ok());
        EXPECT_FALSE(file_status(*a, native(name)).ok());
        EXPECT_FALSE(ReadOnlyFile::open(*a, native(name)).ok());
    }
    EXPECT_FALSE(a->open_folder(native("b/f.txt")).ok());
    EXPECT_FALSE(ReadOnlyFile::open(*a, native("b/f.txt")).ok());
}

TEST_F(FolderHandleTest, CreateMakesEachMissingFolderAndKeepsExistingOnes) {
    home.write("file.txt", "x");
    const auto made = FolderHandle::create(home.at("one/two/three"));
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_TRUE(fs::is_directory(home.at("one/two/three")));
    EXPECT_TRUE(FolderHandle::create(home.at("one/two")).ok());
    EXPECT_FALSE(FolderHandle::create(home.at("file.txt/below")).ok());
    EXPECT_FALSE(fs::exists(home.at("file.txt/below")));
}

// The listing is of the folder held, whatever has become of its name since.
TEST_F(FolderHandleTest, ListsTheFolderHeldAfterARename) {
    home.write("before/kept.txt", "k");
    home.write("other/wrong.txt", "w");
    const auto held = FolderHandle::open(home.at("before"));
    ASSERT_TRUE(held.ok()) << held.error();
    fs::rename(home.at("before"), home.at("after"));
    fs::rename(home.at("other"), home.at("before"));
    auto reader = DirectoryReader::open(*held);
    ASSERT_TRUE(reader.ok()) << reader.error();
    std::set<NativePath> names;
    while (reader->next()) names.insert(NativePath(reader->name()));
    EXPECT_EQ(names, std::set<NativePath>{native("kept.txt")});
}

#ifdef _WIN32
// Below a handle the system takes names literally; they are opened as the
// Win32 calls by path would take them, so nothing is made that no other
// program could reach: trailing dots and blanks dropped, device names refused.
TEST_F(FolderHandleTest, NamesAsWin32OpensThem) {
    const auto made = FolderHandle::create(home.at("made. "));
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_TRUE(fs::is_directory(home.at("made")));
    const auto top = FolderHandle::open(home.path());
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_TRUE(top->open_folder(L"made..").ok());
    for (const wchar_t* device : {L"CON", L"aux.txt", L"Com1", L"nul "}) {
        EXPECT_FALSE(top->open_folder(device).ok());
        EXPECT_EQ(write_file_no_follow(*top, device, "lost").error(), kNotARegularFile);
    }
    EXPECT_FALSE(top->open_folder(L"...").ok());
}
#endif

}  // namespace
}  // namespace quenro::platform
