#include "platform/process.hpp"

#include <windows.h>

#include <atomic>
#include <utility>

#include "common/os_error.hpp"
#include "common/utf8.hpp"
#include "platform/windows_command_line.hpp"

namespace quenro::platform {
namespace {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list_, count, 0, &size)) list_ = nullptr;
    }
    ~AttributeList() {
        if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// The read end is an overlapped named-pipe server, so a reader can wait on the
// pipe and a cancel event at once; the write end, the child's, is synchronous
// and inheritable, like the ends of an anonymous pipe.
Result<void> make_output_pipe(UniqueHandle& read_end, UniqueHandle& write_end) {
    static std::atomic<unsigned long> serial{0};
    const std::wstring name = L"\\\\.\\pipe\\quenro-output-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(serial.fetch_add(1) + 1);
    HANDLE read = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                   64 * 1024, 0, nullptr);
    if (read == INVALID_HANDLE_VALUE) return fail(last_os_error_text());
    read_end.reset(read);
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE write = CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, &inheritable, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (write == INVALID_HANDLE_VALUE) return fail(last_os_error_text());
    write_end.reset(write);
    return {};
}

std::wstring module_folder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer).parent_path().wstring();
        }
        buffer.resize(buffer.size() * 2);
    }
}

template <class Getter>
std::wstring system_folder(Getter getter) {
    wchar_t buffer[MAX_PATH];
    const UINT length = getter(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(buffer, length);
}

std::wstring path_variable() {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"PATH", value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return value;
}

// Creates the child running, with exactly `std_handles` (input, output, error)
// inherited and, when `job` is given, inside that job from its first instant:
// the system puts it there as part of creating it, so there is no moment at
// which this program could end and leave the child outside the job (or, as
// with a child started suspended, waiting for ever for a resume that never
// comes).
Result<PROCESS_INFORMATION> create_child(const std::wstring& program, std::wstring command_line,
                                         const wchar_t* working_dir, HANDLE (&std_handles)[3], HANDLE job) {
    AttributeList attributes(job != nullptr ? 2 : 1);
    if (attributes.get() == nullptr) return fail(last_os_error_text());
    if (!UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, std_handles,
                                   sizeof std_handles, nullptr, nullptr))
        return fail(last_os_error_text());
    if (job != nullptr && !UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job,
                                                     sizeof job, nullptr, nullptr))
        return fail(last_os_error_text());

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = std_handles[0];
    startup.StartupInfo.hStdOutput = std_handles[1];
    startup.StartupInfo.hStdError = std_handles[2];
    startup.lpAttributeList = attributes.get();

    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, working_dir, &startup.StartupInfo, &info))
        return fail(last_os_error_text());
    return info;
}

bool is_existing_file(const std::filesystem::path& candidate) {
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

Result<ReadCancel> ReadCancel::create() {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) return fail(last_os_error_text());
    return ReadCancel(event);
}

ReadCancel::ReadCancel(ReadCancel&& other) noexcept : wait_handle_(std::exchange(other.wait_handle_, nullptr)) {}

ReadCancel::~ReadCancel() {
    if (wait_handle_ != nullptr) CloseHandle(wait_handle_);
}

void ReadCancel::raise() const { SetEvent(wait_handle_); }

PipeReadEnd::PipeReadEnd(PipeReadEnd&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

PipeReadEnd& PipeReadEnd::operator=(PipeReadEnd&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool PipeReadEnd::is_open() const { return handle_ != nullptr; }

void PipeReadEnd::close() {
    if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
}

Result<std::size_t> PipeReadEnd::read(char* buffer, std::size_t size, const ReadCancel& cancel) {
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return fail(last_os_error_text());
    const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    for (;;) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, wanted, nullptr, &overlapped)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return std::size_t{0};
            if (error != ERROR_IO_PENDING) return fail(os_error_text(static_cast<int>(error)));
            HANDLE waits[2] = {event.get(), cancel.native()};
            const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
            if (woke != WAIT_OBJECT_0) {
                // Cancelled (or the wait broke): the read must be over before its buffer goes away.
                CancelIoEx(handle_, &overlapped);
                GetOverlappedResult(handle_, &overlapped, &got, TRUE);
                if (woke == WAIT_OBJECT_0 + 1) return std::size_t{0};
                return fail(last_os_error_text());
            }
        }
        if (!GetOverlappedResult(handle_, &overlapped, &got, TRUE)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return std::size_t{0};
            return fail(os_error_text(static_cast<int>(error)));
        }
        // A zero-byte write by the child completes a read with nothing; only a
        // broken pipe is the end.
        if (got > 0) return static_cast<std::size_t>(got);
        ResetEvent(event.get());
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : ended_by_itself_(std::exchange(other.ended_by_itself_, false)),
      process_(std::exchange(other.process_, nullptr)),
      job_(std::exchange(other.job_, nullptr)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        release();
        ended_by_itself_ = std::exchange(other.ended_by_itself_, false);
        process_ = std::exchange(other.process_, nullptr);
        job_ = std::exchange(other.job_, nullptr);
    }
    return *this;
}

ChildProcess::~ChildProcess() { release(); }

Result<std::optional<std::int32_t>> ChildProcess::try_wait() {
    const DWORD state = WaitForSingleObject(process_, 0);
    if (state == WAIT_TIMEOUT) return std::optional<std::int32_t>{};
    if (state != WAIT_OBJECT_0) return fail(last_os_error_text());
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return fail(last_os_error_text());
    ended_by_itself_ = true;
    return std::optional<std::int32_t>{static_cast<std::int32_t>(code)};
}

Result<std::int32_t> ChildProcess::wait() {
    if (WaitForSingleObject(process_, INFINITE) != WAIT_OBJECT_0) return fail(last_os_error_text());
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return fail(last_os_error_text());
    return static_cast<std::int32_t>(code);
}

void ChildProcess::kill_tree() {
    if (job_ != nullptr) TerminateJobObject(job_, 1);
    if (process_ != nullptr) TerminateProcess(process_, 1);
    ended_by_itself_ = false;
}

void ChildProcess::release() {
    if (process_ == nullptr) return;
    if (!ended_by_itself_) kill_tree();
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(std::exchange(process_, nullptr));
    if (job_ == nullptr) return;
    // The job kills on close whatever of the tree is still there; after the
    // child ended by itself, what it started on purpose lives on.
    if (ended_by_itself_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION keep{};
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &keep, sizeof keep);
    }
    CloseHandle(std::exchange(job_, nullptr));
}

Result<SpawnedChild> spawn_child(const SpawnRequest& request) {
    if (holds_nul(request)) return fail(kNulInArguments);
    UniqueHandle out_read, out_write, err_read, err_write;
    if (auto made = make_output_pipe(out_read, out_write); !made) return std::move(made).take_error();
    if (auto made = make_output_pipe(err_read, err_write); !made) return std::move(made).take_error();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueHandle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!null_input) return fail(last_os_error_text());

    const std::wstring program = request.program.wstring();
    const std::wstring command_line = utf8_to_wide(windows_command_line(wide_to_utf8(program), request.arguments));
    std::wstring working_dir;
    if (request.working_dir) working_dir = request.working_dir->wstring();
    const wchar_t* start_in = request.working_dir ? working_dir.c_str() : nullptr;

    // Only these three handles reach the child, whatever else in this program is inheritable.
    HANDLE std_handles[3] = {null_input.get(), out_write.get(), err_write.get()};

    // Closing the job (this program ending included) ends whatever of the tree
    // is left. Under Wine that also keeps a child from holding this program's
    // standard error open after it ends: Wine gives every child the standard
    // error of the process that started it, whatever handles it is given.
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
    }
    auto created = create_child(program, command_line, start_in, std_handles, job.get());
    // Where the system refuses the job (an outer job that forbids nesting, a
    // system that cannot create a child in a job), the child still runs, on
    // its own: a time-out then ends the child alone.
    if (!created && job) {
        job.reset();
        created = create_child(program, command_line, start_in, std_handles, nullptr);
    }
    if (!created) return std::move(created).take_error();
    CloseHandle(created->hThread);
    return SpawnedChild{ChildProcess(created->hProcess, job.release()), PipeReadEnd(out_read.release()),
                        PipeReadEnd(err_read.release())};
}

Result<std::filesystem::path> find_executable(std::string_view name) {
    const std::wstring file = utf8_to_wide(name) + L".exe";
    std::vector<std::wstring> folders = {module_folder(), system_folder(GetSystemDirectoryW),
                                         system_folder(GetWindowsDirectoryW)};
    const std::wstring path = path_variable();
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / file;
        if (is_existing_file(candidate)) return candidate;
    }
    return fail("program not found");
}

}  // namespace quenro::platform
