// The built quenro.exe, run under Wine and read back from its file: how it
// ends in a build without a web view, its PE header and its resources.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "common/utf8.hpp"

namespace quenro {
namespace {

// The program is built beside this test.
std::wstring program_path() {
    // GetModuleFileNameW returns the count of characters written without the terminating NUL, so
    // resizing to it cuts the unused rest of the buffer.
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    // One is added to the separator's position so that the folder keeps its trailing separator and
    // the name can be appended directly.
    return self.substr(0, self.find_last_of(L"\\/") + 1) + L"quenro.exe";
}

// Closes its handle at the end of the scope. Both empty values are skipped, because CreateFileW
// reports failure as INVALID_HANDLE_VALUE while other calls leave null. No two objects may hold
// the same handle, or it would be closed twice.
struct OwnedHandle {
    HANDLE value = nullptr;
    ~OwnedHandle() {
        if (value != nullptr && value != INVALID_HANDLE_VALUE) CloseHandle(value);
    }
};

// The exit code means something only when timed_out is false. A program that could not be started
// also leaves both defaults, but then run_program has already recorded a test failure.
struct Ended {
    DWORD exit_code = 0;
    bool timed_out = false;
};

// Starts the program with `error_output` as its standard error and no
// console, and waits for it (a minute at most).
Ended run_program(HANDLE error_output) {
    // A child receives a handle only if the handle itself is inheritable and CreateProcessW is
    // told to pass handles on. This covers the first half for NUL; callers must make error_output
    // inheritable themselves.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    OwnedHandle null_device{CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, OPEN_EXISTING, 0, nullptr)};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_device.value;
    startup.hStdOutput = null_device.value;
    startup.hStdError = error_output;
    // The quotes keep a path with spaces together as the program name, since no separate
    // application name is passed. CreateProcessW may write into the command line, so it needs a
    // mutable buffer.
    std::wstring command = L"\"" + program_path() + L"\"";
    PROCESS_INFORMATION process{};
    Ended ended;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process)) {
        // ADD_FAILURE is used because the fatal ASSERT macros return without a value and so cannot
        // stand in a function that returns one.
        ADD_FAILURE() << "cannot start quenro.exe: error " << GetLastError();
        return ended;
    }
    // CreateProcessW hands over two handles, and both must be closed even though only the process
    // handle is waited on.
    OwnedHandle thread{process.hThread};
    OwnedHandle child{process.hProcess};
    if (WaitForSingleObject(child.value, 60'000) != WAIT_OBJECT_0) {
        // A hung program is killed so that it does not outlive the test. The exit code is left at
        // 0, so callers check timed_out first.
        TerminateProcess(child.value, 1);
        ended.timed_out = true;
        return ended;
    }
    GetExitCodeProcess(child.value, &ended.exit_code);
    return ended;
}

// Reads until ReadFile fails, as on a pipe whose write ends are all closed, or succeeds with zero
// bytes, as at the end of a file. The 64 KiB limit is tested before each read, so the result can
// exceed it by less than one buffer.
std::string read_all(HANDLE handle) {
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (text.size() < 64 * 1024 && ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

// The context is built (no failure line of its own), then the shell cannot
// be: the one line names the missing web view, and the status is 101.
constexpr const char* kFailureLine =
    "fatal error: error while running the Quenro window shell: this build has no web view (WebView2 is not part of "
    "the windows build)";

// A graphical program has no console; what it writes to standard error
// reaches the handle its starter gave, a pipe as well as a file.
TEST(WindowsProgram, EndsWith101AndTheMissingWebViewLineOnARedirectedStandardError) {
    {
        SCOPED_TRACE("pipe");
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        OwnedHandle reader, writer;
        ASSERT_TRUE(CreatePipe(&reader.value, &writer.value, &inherit, 0));
        // Only the write end is meant for the child, so the read end is taken out of inheritance
        // again.
        SetHandleInformation(reader.value, HANDLE_FLAG_INHERIT, 0);
        const Ended ended = run_program(writer.value);
        // The child has its own copy of the write end. This one must be closed before reading, or
        // the pipe would never report its end and read_all would block. Clearing the value keeps
        // the destructor from closing it a second time.
        CloseHandle(writer.value);
        writer.value = nullptr;
        ASSERT_FALSE(ended.timed_out);
        EXPECT_EQ(ended.exit_code, 101u);
        // The pipe is read only after the child has ended, so the output must fit in the pipe's
        // buffer; a child that filled it would block until the timeout.
        const std::string text = read_all(reader.value);
        // Comparing the whole text, not searching in it, also proves that nothing else was written
        // before or after the line. Either line ending is accepted.
        EXPECT_TRUE(text == std::string(kFailureLine) + "\n" || text == std::string(kFailureLine) + "\r\n") << text;
    }
    {
        SCOPED_TRACE("file");
        wchar_t folder[MAX_PATH];
        wchar_t name[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
        // With 0 as the unique number the call picks a free name and creates an empty file there,
        // which CREATE_ALWAYS below then opens anew.
        ASSERT_NE(GetTempFileNameW(folder, L"qst", 0, name), 0u);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        std::string text;
        {
            // The inner scope closes this handle before DeleteFileW runs; the share mode does not
            // include deletion, so deleting the file while it is open would fail.
            OwnedHandle file{CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, CREATE_ALWAYS, 0, nullptr)};
            ASSERT_NE(file.value, INVALID_HANDLE_VALUE);
            const Ended ended = run_program(file.value);
            ASSERT_FALSE(ended.timed_out);
            EXPECT_EQ(ended.exit_code, 101u);
            // The inherited handle shares its file position with this one, so after the child's
            // writes it stands at the end and must be moved back before reading.
            SetFilePointer(file.value, 0, nullptr, FILE_BEGIN);
            text = read_all(file.value);
        }
        DeleteFileW(name);
        EXPECT_TRUE(text == std::string(kFailureLine) + "\n" || text == std::string(kFailureLine) + "\r\n") << text;
    }
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector, which
// the size check in the test catches.
std::vector<unsigned char> program_bytes() {
    std::ifstream file(program_path().c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Copies the value out, so the offset need not be aligned for T. A read past the end gives a
// zeroed value, which then fails the signature checks instead of reading foreign memory.
template <class T>
T read_at(const std::vector<unsigned char>& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(WindowsProgram, IsA64BitGraphicalProgramWithTheUsualMainThreadStack) {
    const auto bytes = program_bytes();
    ASSERT_GT(bytes.size(), 4096u);
    const auto dos = read_at<IMAGE_DOS_HEADER>(bytes, 0);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    // e_lfanew in the DOS header is the file offset of the PE headers. The signature and file
    // header lie at the same place in 32-bit and 64-bit files; the optional header's fields fit
    // this type only if Magic is the 64-bit one.
    const auto nt = read_at<IMAGE_NT_HEADERS64>(bytes, static_cast<std::size_t>(dos.e_lfanew));
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_EQ(nt.OptionalHeader.SizeOfStackReserve, 1024u * 1024u);
}

// The program's file loaded as data, so its resources are read as the
// system reads them and none of its code runs.
class ProgramResources : public ::testing::Test {
protected:
    // When this assertion fails the test body is skipped but TearDown still runs, which is why
    // TearDown checks for null.
    void SetUp() override {
        module_ = LoadLibraryExW(program_path().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // The bytes of one resource in the neutral language; empty when it is missing.
    std::string resource(const wchar_t* type, WORD id) const {
        HRSRC found = FindResourceExW(module_, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        if (found == nullptr) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        // The locked pointer is valid only while the module stays loaded, so the bytes are copied
        // into the returned string. The size is asked of the found resource, not of the loaded
        // one.
        const void* data = loaded ? LockResource(loaded) : nullptr;
        if (data == nullptr) return {};
        return std::string(static_cast<const char*>(data), SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// Start of an icon group resource; `count` entries follow it directly.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// Packed to two bytes an entry takes 14 bytes. Natural alignment would pad it to 16 and shift each
// entry after the first. `id` names the RT_ICON resource that holds the image.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colour_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The cast to unsigned char stops bytes from 0x80 up from being sign-extended over the higher
// bits. For example 00 00 01 00 gives 256. The caller must make sure that four bytes exist at the
// offset.
std::uint32_t big_endian_at(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

TEST_F(ProgramResources, IconGroup32512HoldsSixSquarePngImagesFrom16To256) {
    const std::string group = resource(RT_GROUP_ICON, 32512);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader)) << "no icon group 32512";
    IconGroupHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.type, 1);
    ASSERT_EQ(header.count, 6);
    // Six images make exactly 6 + 6 * 14 = 90 bytes, so the copies in the loop stay inside the
    // group.
    ASSERT_EQ(group.size(), sizeof header + 6 * sizeof(IconGroupEntry));

    const std::array<std::uint32_t, 6> sizes = {16, 32, 48, 64, 128, 256};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        IconGroupEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width, static_cast<BYTE>(sizes[i] % 256));  // 0 stands for 256
        EXPECT_EQ(entry.height, static_cast<BYTE>(sizes[i] % 256));
        EXPECT_EQ(entry.bit_count, 32);
        const std::string image = resource(RT_ICON, entry.id);
        ASSERT_EQ(image.size(), entry.bytes);
        // The first 24 bytes are the 8-byte PNG signature, the chunk length, the name IHDR at 12,
        // the width at 16 and the height at 20.
        ASSERT_GE(image.size(), 24u);
        EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(image.substr(12, 4), "IHDR");
        EXPECT_EQ(big_endian_at(image, 16), sizes[i]);
        EXPECT_EQ(big_endian_at(image, 20), sizes[i]);
    }
}

TEST_F(ProgramResources, VersionBlockIsLanguageNeutralUnicodeWithTheExecutablesVersion) {
    const std::wstring path = program_path();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version block";
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    // VerQueryValueW returns pointers into `block`, so the vector must stay alive and unchanged
    // while they are used.
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are a single pair of language and code page, so there is exactly one translation.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0000);  // language neutral
    EXPECT_EQ(translation[1], 1200);    // Unicode

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // The high word is the major and the low word the minor number, so 0x00000001 is 0.1, and the
    // zero below makes it 0.1.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00000001u);

    const struct {
        const wchar_t* key;
        const char* expected;
    } strings[] = {
        {L"CompanyName", "quenro"},    {L"FileDescription", "Quenro"}, {L"ProductName", "Quenro"},
        {L"FileVersion", "0.1.0"},     {L"ProductVersion", "0.1.0"},
    };
    for (const auto& s : strings) {
        SCOPED_TRACE(wide_to_utf8(s.key));
        // The table's name is the translation pair in hexadecimal: language 0000, then code page
        // 1200 as 04b0.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + s.key;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), &value, &length));
        EXPECT_EQ(wide_to_utf8(static_cast<const wchar_t*>(value)), s.expected);
    }
}

TEST_F(ProgramResources, ManifestHoldsOnlyTheCommonControls6Dependency) {
    const std::string manifest = resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    std::vector<std::string> elements;
    // A letter must follow the "<", so closing tags, the XML declaration and comment openers do
    // not match. An additional element of another kind, such as one asking for privileges, would
    // lengthen the list and fail the comparison.
    const std::regex tag("<([A-Za-z][A-Za-z0-9]*)");
    for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), tag); it != std::sregex_iterator(); ++it)
        elements.push_back((*it)[1]);
    EXPECT_EQ(elements, (std::vector<std::string>{"assembly", "dependency", "dependentAssembly", "assemblyIdentity"}));
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(R"(version="6.0.0.0")"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(R"(type="win32")"), std::string::npos) << manifest;
}

}  // namespace
}  // namespace quenro
