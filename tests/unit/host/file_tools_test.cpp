/*
 * Lists, reads and writes real files in a temporary home through host_list_dir, host_read_file and
 * host_write_file, and checks the returned paths, contents, flags and error texts. Requests mostly
 * give paths relative to that home, and the answers are compared with the absolute text the
 * fixture builds for the same name. Some tests also go past the tools to the platform layer:
 * open_containing_folder yields a folder and a name, and the open or write on that pair must
 * refuse devices, FIFOs and links by itself. Special files and links depend on the system, so
 * those tests are split by platform or skipped where the setup is not possible.
 */
#include "host/file_tools.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/display_path.hpp"
#include "platform/file_access.hpp"
#include "unit/host/path_guard_test_home.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace quenro {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

// Reads without host_read_file, so that a write is checked independently of the tool that reads.
// Binary mode keeps Windows from changing line ends. A file that cannot be opened gives an empty
// string.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Keeps the order of the entries, so comparing the names checks the sorting as well as the
// selection.
std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

// The length is compared first because the subtraction would wrap around for a text shorter than
// the tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class FileToolsTest : public ::testing::Test {
protected:
    TempHome home;
};

TEST_F(FileToolsTest, ListsFoldersFirstThenByteOrderHiddenOnlyOnRequest) {
    home.write("list/b.txt", "bbb");
    home.write("list/B.md", "B");
    home.write("list/a", "");
    home.write("list/.env", "SECRET=1");
    home.write("list/z/inner.txt", "in");
#ifdef _WIN32
    // Only a leading "." hides an entry; the system's hidden attribute does not.
    ASSERT_TRUE(SetFileAttributesW(home.at("list/b.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Makes sure the attribute really took hold; otherwise finding b.txt in the listing would
    // prove nothing.
    ASSERT_NE(GetFileAttributesW(home.at("list/b.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif

    // Leaving the second field out must act like false: .env is missing from this answer.
    const auto plain = host_list_dir({"list", std::nullopt});
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->path, home.text_at("list"));
    // By byte value "B" (42 hex) comes before "a" (61 hex), where an order that ignores case would
    // put "a" first. The folder z leads although its name sorts last.
    EXPECT_EQ(names_of(plain->entries), (std::vector<std::string>{"z", "B.md", "a", "b.txt"}));
    const FileEntry& folder = plain->entries[0];
    EXPECT_TRUE(folder.is_dir);
    // Folders report size 0, whatever the file system records for them.
    EXPECT_EQ(folder.size_bytes, 0u);
    EXPECT_EQ(folder.path, home.text_at("list/z"));
    const FileEntry& text = plain->entries[3];
    EXPECT_FALSE(text.is_dir);
    EXPECT_EQ(text.size_bytes, 3u);
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // Allows the file's time to lie up to 5 seconds ahead of the clock and up to 600 seconds
    // behind it.
    EXPECT_LE(text.modified_unix, now + 5);
    // The 600 is added on this side because the values are unsigned, and now - 600 is best not
    // left to wrap.
    EXPECT_GE(text.modified_unix + 600, now);

    const auto hidden = host_list_dir({"list", true});
    ASSERT_TRUE(hidden.ok()) << hidden.error();
    EXPECT_EQ(names_of(hidden->entries), (std::vector<std::string>{"z", ".env", "B.md", "a", "b.txt"}));

    // The detour through ".." and the doubled slash stays inside the home and must lead to list/z,
    // with its single file.
    const auto empty = host_list_dir({"list/z/..//z", false});
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(names_of(empty->entries), (std::vector<std::string>{"inner.txt"}));
}

TEST_F(FileToolsTest, ListingFailures) {
    home.write("file.txt", "x");
    const auto missing = host_list_dir({"nothing-here", false});
    ASSERT_FALSE(missing.ok());
    // rfind with position 0 can only match at the very start, so this is a prefix test. The
    // system's wording after the prefix is left open.
    EXPECT_EQ(missing.error().rfind("cannot list directory: ", 0), 0u) << missing.error();
    EXPECT_TRUE(ends_with(missing.error(), ")")) << missing.error();
    // This test never creates .aws, yet the answer must be the refusal and not a failed listing.
    const auto blocked = host_list_dir({".aws", false});
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(),
              "access to credential and key material is blocked on this machine: " + home.text_at(".aws"));
}

TEST_F(FileToolsTest, EntriesDatedBefore1970HaveTimeZero) {
    const fs::path old = home.write("old/past.txt", "p");
    // 86,400 * 365 seconds before 1970 is the start of 1969.
    ASSERT_TRUE(testing::set_modified(old, -86400 * 365));
    const auto listing = host_list_dir({"old", false});
    ASSERT_TRUE(listing.ok()) << listing.error();
    ASSERT_EQ(listing->entries.size(), 1u);
    // The field is unsigned, so a negative time has to be raised to 0; converted as it stands it
    // would become a date in the far future.
    EXPECT_EQ(listing->entries[0].modified_unix, 0u);
}

TEST_F(FileToolsTest, LinksAreNeverListedAsFolders) {
    home.make_dir("links/real");
    // The target comes first and the link second.
    if (!testing::try_make_dir_link(home.at("links/real"), home.at("links/to-real")))
        GTEST_SKIP() << "Wine cannot create symbolic links or junctions; runs on linux";
    const auto listing = host_list_dir({"links", false});
    ASSERT_TRUE(listing.ok()) << listing.error();
    // ASSERT because the lines below index the second entry.
    ASSERT_EQ(names_of(listing->entries), (std::vector<std::string>{"real", "to-real"}));
    EXPECT_FALSE(listing->entries[1].is_dir);
    // The link's own size: the length of the target's text.
    EXPECT_EQ(listing->entries[1].size_bytes, home.at("links/real").native().size());
}

// A window into the file and what must come back from it.
struct ReadCase {
    std::optional<std::uint64_t> offset;
    // In bytes; without one, at most 1,000,000 are returned.
    std::optional<std::uint64_t> limit;
    std::size_t content_size;
    // True when bytes of the file remain after the returned chunk, even if the chunk is empty.
    // With limit 0, offset 2,499,999 leaves one byte and gives true, while offset 2,500,000 leaves
    // none and gives false.
    bool truncated;
};

TEST_F(FileToolsTest, ReadWindowsOfABigFile) {
    home.write("big.txt", std::string(2'500'000, 'a'));
    // The explicit limit of 20,000,000 shows that 1,000,000 is only the default, not the ceiling.
    // Starting beyond the end is no error: offset 9,000,000 answers an empty chunk that is not
    // truncated.
    const std::vector<ReadCase> cases = {
        {std::nullopt, std::nullopt, 1'000'000, true},
        {std::nullopt, 20'000'000, 2'500'000, false},
        {0, 0, 0, true},
        {2'499'999, 0, 0, true},
        {2'500'000, 0, 0, false},
        {2'500'000, std::nullopt, 0, false},
        {9'000'000, std::nullopt, 0, false},
        {2'000'000, std::nullopt, 500'000, false},
        {1'000'000, 1'000'000, 1'000'000, true},
        // Past the largest size any file can have: still an empty chunk.
        {std::uint64_t{1} << 63, std::nullopt, 0, false},
        {~std::uint64_t{0}, 5, 0, false},
        // Past the largest file the file system holds (16 TiB on ext4), up to
        // the largest position there is: the same.
        {std::uint64_t{1} << 62, std::nullopt, 0, false},
        {platform::kLargestFileOffset, 5, 0, false},
        {platform::kLargestFileOffset - 2, std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset.value_or(0)) + " limit " +
                     (c.limit ? std::to_string(*c.limit) : "none"));
        const auto read = host_read_file({"big.txt", c.offset, c.limit});
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->content.size(), c.content_size);
        EXPECT_EQ(read->encoding, "utf8");
        EXPECT_EQ(read->mime_type, "text/plain");
        // The size of the whole file, not of the chunk, so it is the same in every row.
        EXPECT_EQ(read->size_bytes, 2'500'000u);
        EXPECT_EQ(read->truncated, c.truncated);
        EXPECT_EQ(read->path, home.text_at("big.txt"));
    }
}

#ifndef _WIN32
// tmpfs allows a position up to the largest offset there is, and refuses as
// invalid a read whose end would pass it; other file systems refuse the
// position itself. Near that end a read still answers an empty chunk,
// wherever the temporary folder lies: the home is made on tmpfs here.
TEST(ReadNearTheLargestOffsetTest, AnswersAnEmptyChunkOnTmpfs) {
    struct statfs shm;
    if (::statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const char* saved = std::getenv("TMPDIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::optional<std::string> tmpdir = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("TMPDIR", "/dev/shm", 1);
    {
        // Built after TMPDIR is set so that it lands on tmpfs, which is why this test has no
        // fixture, and destroyed at the end of the block, before TMPDIR is put back.
        TempHome home;
        home.write("small.txt", "abc");
        // At two below the largest offset the position itself is valid, but a read of more than
        // two bytes would end beyond it. At the largest offset there is no room for even one.
        for (const std::uint64_t offset : {platform::kLargestFileOffset - 2, platform::kLargestFileOffset}) {
            const auto read = host_read_file({"small.txt", offset, std::nullopt});
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read->content, "");
            EXPECT_FALSE(read->truncated);
        }
    }
    // A variable that was not set before must be removed again, since an empty value is not the
    // same as none.
    if (tmpdir)
        ::setenv("TMPDIR", tmpdir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
#endif

TEST_F(FileToolsTest, ReadCountIsCappedAtEightMillion) {
    // One byte more than the cap, the smallest file that must come back truncated.
    home.write("huge.log", std::string(8'000'001, 'x'));
    // A limit of 2^62 is lowered to the cap without an error, so the request cannot decide how
    // much memory a read takes.
    const auto read = host_read_file({"huge.log", std::nullopt, std::uint64_t{1} << 62});
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->content.size(), 8'000'000u);
    EXPECT_TRUE(read->truncated);
}

// A file, an optional cut, and the expected text form. The name decides the MIME type, while the
// encoding depends on the type and on the bytes that were read.
struct EncodingCase {
    const char* name;
    std::string bytes;
    std::optional<std::uint64_t> limit;
    const char* content;
    const char* encoding;
    const char* mime_type;
};

TEST_F(FileToolsTest, TextOrBase64ByValidityAndImageType) {
    // The image rows are base64 even where the bytes are plain text: "abc" in pic.png becomes
    // YWJj. Elsewhere valid UTF-8 stays text. In cut.txt the character is C3 A9 and the limit of 1
    // keeps only C3, which is not valid alone and becomes "ww==". Extensions ignore case, the last
    // one counts, and a leading dot as in ".md" starts a name, not an extension.
    const std::vector<EncodingCase> cases = {
        {"pic.png", "abc", std::nullopt, "YWJj", "base64", "image/png"},
        {"logo.svg", "<svg/>", std::nullopt, "PHN2Zy8+", "base64", "image/svg+xml"},
        {"photo.JPEG", "", std::nullopt, "", "base64", "image/jpeg"},
        {"README", "hello", std::nullopt, "hello", "utf8", "application/octet-stream"},
        {".md", "# x", std::nullopt, "# x", "utf8", "application/octet-stream"},
        {"DATA.JSON", "{}", std::nullopt, "{}", "utf8", "application/json"},
        {"notes.Md", "\u00e9t\u00e9", std::nullopt, "\u00e9t\u00e9", "utf8", "text/markdown"},
        {"cut.txt", "\u00e9", 1, "ww==", "base64", "text/plain"},  // cut inside a character
        {"blob.dat", std::string("\xff\xfe\x00", 3), std::nullopt, "//4A", "base64", "application/octet-stream"},
        {"archive.tar.zip", "PK", std::nullopt, "PK", "utf8", "application/zip"},
        {"report.pbix", "", std::nullopt, "", "utf8", "application/x-powerbi"},
        {"table.csv", "a,b", std::nullopt, "a,b", "utf8", "text/csv"},
        {"trailing.", "t", std::nullopt, "t", "utf8", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(std::string("enc/") + c.name, c.bytes);
        const auto read = host_read_file({std::string("enc/") + c.name, std::nullopt, c.limit});
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->content, c.content);
        EXPECT_EQ(read->encoding, c.encoding);
        EXPECT_EQ(read->mime_type, c.mime_type);
    }
}

TEST_F(FileToolsTest, ReadFailures) {
    home.make_dir("folder");
    const auto folder = host_read_file({"folder", std::nullopt, std::nullopt});
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), home.text_at("folder") + " is a directory \u2014 use host_list_dir");

    const auto missing = host_read_file({"missing.txt", std::nullopt, std::nullopt});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().rfind("cannot stat file: ", 0), 0u) << missing.error();
    // Code 2 means "not found" on both systems, ENOENT on Linux and ERROR_FILE_NOT_FOUND on
    // Windows, so one check serves both.
    EXPECT_TRUE(ends_with(missing.error(), " (os error 2)")) << missing.error();

    const auto outside = host_read_file({"../x", std::nullopt, std::nullopt});
    ASSERT_FALSE(outside.ok());
    // Only the start is compared; it names the home, and what follows the colon is left open.
    EXPECT_EQ(outside.error().rfind("path is outside the accessible area (" + home.text() + "): ", 0), 0u);
}

TEST_F(FileToolsTest, EveryToolRefusesAPathWithANul) {
    // The length of 19 counts the 18 visible characters and the NUL. Without it the string would
    // end before the NUL and be an ordinary path.
    const std::string nul_path("~/.git-credentials\0", 19);
    const std::string nul_folder(".ssh\0", 5);
    const std::vector<std::pair<const char*, std::string>> answers = {
        {"write", host_write_file({nul_path, "secret", std::nullopt}).error()},
        {"write in a NUL folder", host_write_file({nul_folder + "/config", "x", std::nullopt}).error()},
        {"read", host_read_file({nul_path, std::nullopt, std::nullopt}).error()},
        {"list", host_list_dir({nul_folder, std::nullopt}).error()},
    };
    for (const auto& [tool, error] : answers) EXPECT_EQ(error, "path holds a NUL character") << tool;
    // These are the names a path cut off at its NUL would have created.
    for (const char* made : {".git-credentials", ".ssh"}) EXPECT_FALSE(fs::exists(home.at(made))) << made;
}

#ifdef _WIN32
// A device name opens the device in any folder: reads would come from it and
// writes would vanish into it while reporting success.
TEST_F(FileToolsTest, DevicesAreNotFiles) {
    home.make_dir("sub");
    // The second name shows that a folder in front does not turn the device into an ordinary file.
    for (const char* name : {"NUL", "sub/NUL"}) {
        SCOPED_TRACE(name);
        // Windows carries the device name over as a missing name and the open
        // refuses it; Wine already resolves it to its own /dev/null, outside.
        const auto read = host_read_file({name, std::nullopt, std::nullopt});
        ASSERT_FALSE(read.ok());
        const auto written = host_write_file({name, "lost", std::nullopt});
        ASSERT_FALSE(written.ok());
        for (const std::string& error : {read.error(), written.error()})
            EXPECT_TRUE(error == "not a regular file: " + home.text_at(name) ||
                        error.rfind("path is outside the accessible area (", 0) == 0)
                << error;
        const auto place = platform::open_containing_folder(home.at(name));
        ASSERT_TRUE(place.ok()) << place.error();
        // Asks the platform calls directly, so the refusal must come from the open itself and not
        // from a check made earlier on the path.
        EXPECT_EQ(platform::ReadOnlyFile::open(place->folder, place->name).error(), platform::kNotARegularFile);
        EXPECT_EQ(platform::write_file_no_follow(place->folder, place->name, "lost").error(),
                  platform::kNotARegularFile);
    }
}
#else
// A FIFO would hold the command thread until someone opened its other end; a
// socket or a device is no file to read or write either.
TEST_F(FileToolsTest, OnlyRegularFilesAreReadOrWritten) {
    ASSERT_EQ(::mkfifo(home.at("fifo").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = home.text_at("socket");
    // sun_path is a small fixed array, and strictly less leaves room for the closing zero, which
    // is there because the structure was zeroed.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    // Binding is enough to create the socket's entry in the folder; nobody has to listen on it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<const char*> names = {"fifo", "socket"};
    // Device nodes need the right to make them; the test machine runs as root.
    if (::mknod(home.at("null-device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0) names.push_back("null-device");

    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string expected = "not a regular file: " + home.text_at(name);
        const auto began = std::chrono::steady_clock::now();
        const auto read = host_read_file({name, std::nullopt, std::nullopt});
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), expected);
        const auto written = host_write_file({name, "x", std::nullopt});
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), expected);
        // One bound for the read and the write together, so neither may wait for a partner on the
        // other end.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    }
    // A FIFO with a reader waiting is refused as well, and gets nothing.
    const int reader = ::open(home.at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Without a reader, a non-blocking open for writing would fail on a FIFO anyway. With one
    // present that open could succeed, so only a look at the file's type can refuse it here.
    const auto written = host_write_file({"fifo", "x", std::nullopt});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "not a regular file: " + home.text_at("fifo"));
    char byte;
    // Either 0, as no writer has it open, or -1; a positive count would mean that the byte got
    // through.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
    ::close(listener);

    // Through the platform call itself, as when a FIFO replaces a checked file.
    const auto place = platform::open_containing_folder(home.at("fifo"));
    ASSERT_TRUE(place.ok()) << place.error();
    EXPECT_EQ(platform::ReadOnlyFile::open(place->folder, place->name).error(), platform::kNotARegularFile);
    EXPECT_EQ(platform::write_file_no_follow(place->folder, place->name, "x").error(), platform::kNotARegularFile);
}
#endif

// A request to write and the result expected on disk. The path is relative to the home.
struct WriteCase {
    const char* path;
    std::string content;
    // Only the exact lowercase "base64" makes the content be decoded. Other values, even "BASE64",
    // leave it as literal text.
    std::optional<std::string> encoding;
    std::string written;  // the file's bytes afterwards
};

TEST_F(FileToolsTest, WritesTextAndStrictBase64) {
    // Blanks around base64 are dropped, including the no-break space U+00A0 in the third row. The
    // row with three nested folders shows that missing folders are made on the way.
    const std::vector<WriteCase> cases = {
        {"w/plain.txt", "h\u00e9", std::nullopt, "h\u00e9"},
        {"w/two.bin", "aGk=", "base64", "hi"},
        {"w/blank.bin", "\u00a0 aGk=\r\n", "base64", "hi"},
        {"w/caps.txt", "aGk=", "BASE64", "aGk="},
        {"w/other.txt", "aGk=", "utf8", "aGk="},
        {"w/empty.txt", "", std::nullopt, ""},
        {"w/deep/er/still/f.txt", "deep", std::nullopt, "deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto written = host_write_file({c.path, c.content, c.encoding});
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(written->path, home.text_at(c.path));
        // Counts what reached the file, not the length of the request: the four characters "aGk="
        // give 2.
        EXPECT_EQ(written->bytes_written, c.written.size());
        EXPECT_EQ(file_bytes(home.at(c.path)), c.written);
    }
    // A write replaces the whole file.
    ASSERT_TRUE(host_write_file({"w/plain.txt", "x", std::nullopt}).ok());
    // The earlier content was three bytes long, so anything not cleared before the write would
    // show up behind the "x".
    EXPECT_EQ(file_bytes(home.at("w/plain.txt")), "x");
}

TEST_F(FileToolsTest, RefusedWritesCreateNothing) {
    home.make_dir("existing-folder");
    // Base64 must be complete and unbroken: "aGk" lacks its padding, and the line feed (code 10)
    // at offset 3 is refused although blanks at the ends are allowed. The last field of each
    // WriteCase stays empty, as there is no file to compare.
    const std::vector<std::pair<WriteCase, std::string>> cases = {
        {{"new/dir/f.bin", "aGk", "base64", ""}, "content is not valid base64: Invalid padding"},
        {{"new/dir/f.bin", "aGk\naGk=", "base64", ""}, "content is not valid base64: Invalid symbol 10, offset 3."},
        {{"new/dir/.ssh/authorized_keys", "k", std::nullopt, ""},
         "access to credential and key material is blocked on this machine: " +
             home.text_at("new/dir/.ssh/authorized_keys")},
    };
    for (const auto& [c, error] : cases) {
        const auto written = host_write_file({c.path, c.content, c.encoding});
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), error);
    }
    // The content and the path have to be checked before folders are made; in the other order
    // "new" would be left behind by a refused write.
    EXPECT_FALSE(fs::exists(home.at("new")));

    const auto onto_folder = host_write_file({"existing-folder", "x", std::nullopt});
    ASSERT_FALSE(onto_folder.ok());
    EXPECT_EQ(onto_folder.error().rfind("cannot write file: ", 0), 0u) << onto_folder.error();
    EXPECT_TRUE(ends_with(onto_folder.error(), ")")) << onto_folder.error();

    home.write("a-file", "f");
    // A file stands where a folder is needed, so the failure belongs to creating the folder and
    // comes before any attempt to write.
    const auto under_file = host_write_file({"a-file/child.txt", "x", std::nullopt});
    ASSERT_FALSE(under_file.ok());
    EXPECT_EQ(under_file.error().rfind("cannot create directory: ", 0), 0u) << under_file.error();
}

TEST_F(FileToolsTest, WritesNeverGoThroughALink) {
    TempHome outside;
    // Makes the fixture's home the one in force, so that the second folder lies outside of it.
    TempHome::set(home.text());
    // The target does not exist yet, so a write that followed the link would create it, and that
    // is what the later checks look for.
    if (!testing::try_make_file_link(outside.at("created-by-link.txt"), home.at("dangling")))
        GTEST_SKIP() << "Wine cannot create symbolic links or junctions; runs on linux";
    // Read literally, the dangling link would be a missing name and the write
    // would create its target outside the home directory.
    const auto written = host_write_file({"dangling", "x", std::nullopt});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "cannot resolve path: " + home.text_at("dangling"));
    EXPECT_FALSE(fs::exists(outside.at("created-by-link.txt")));

    // A link put in place after the check is refused by the open itself.
    const auto place = platform::open_containing_folder(home.at("dangling"));
    ASSERT_TRUE(place.ok()) << place.error();
    const auto direct = platform::write_file_no_follow(place->folder, place->name, "x");
    // Only the refusal is checked, not its wording; what matters is that the target still does not
    // exist.
    ASSERT_FALSE(direct.ok());
    EXPECT_FALSE(fs::exists(outside.at("created-by-link.txt")));
}

}  // namespace
}  // namespace quenro
