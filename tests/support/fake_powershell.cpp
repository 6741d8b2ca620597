// A stand-in for powershell.exe in the windows tests (Wine has none). It takes
// exactly the arguments the command runner passes, as the C run time parses
// them from the command line, and runs the command text with cmd, so that
// the executable search, the command-line quoting and the process handling
// are exercised for real.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 || std::wstring(argv[1]) != L"-NoProfile" || std::wstring(argv[2]) != L"-NonInteractive" ||
        std::wstring(argv[3]) != L"-Command") {
        std::fwprintf(stderr, L"fake powershell: unexpected arguments:");
        for (int i = 1; i < argc; ++i) std::fwprintf(stderr, L" [%ls]", argv[i]);
        std::fwprintf(stderr, L"\n");
        return 97;
    }
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 98;
    const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
    // With /S cmd drops exactly the outer quotes and runs the text as it stands.
    std::wstring line = L"cmd.exe /D /S /C \"" + std::wstring(argv[4]) + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        std::fwprintf(stderr, L"fake powershell: cannot start cmd (%lu)\n", GetLastError());
        return 99;
    }
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}
