/*
 * Starts commands in process groups of their own, collects their output through pipes and cleans
 * up after them. spawn_child prepares the pipes and the child's setup, then hands back a
 * ChildProcess and two PipeReadEnd objects that own what remains in the parent. Readers block in
 * poll on their pipe and on a shared ReadCancel, so another thread can wake them. Waiting only
 * observes the child's end; release() does the reaping, and ended_by_itself_ decides whether the
 * group is killed first.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "common/os_error.hpp"
#include "platform/posix/unique_fd.hpp"

extern char** environ;

namespace quenro::platform {
namespace {

// A close-on-exec pipe whose ends are never 0, 1 or 2: when this process runs
// with a standard stream closed, a pipe end could otherwise land on a number
// that the child's dup2 sequence overwrites before using it.
Result<void> make_pipe(UniqueFd& read_end, UniqueFd& write_end) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(last_os_error_text());
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    // Both ends already have owners here, so a failed fcntl leaks nothing. An end that landed on
    // 1, say, is duplicated to the lowest free number from 3 up, and reset() then closes 1.
    for (UniqueFd* end : {&read_end, &write_end}) {
        if (end->get() > 2) continue;
        const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, 3);
        if (moved < 0) return fail(last_os_error_text());
        end->reset(moved);
    }
    return {};
}

// Pairs the two posix_spawn objects with their destroy calls. Each initialisation is tracked
// separately, so if only one succeeds, only that one is destroyed; use the members only after ok()
// answers true.
class SpawnSetup {
public:
    SpawnSetup() {
        actions_ok_ = posix_spawn_file_actions_init(&actions) == 0;
        attr_ok_ = posix_spawnattr_init(&attr) == 0;
    }
    ~SpawnSetup() {
        if (actions_ok_) posix_spawn_file_actions_destroy(&actions);
        if (attr_ok_) posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    bool ok() const { return actions_ok_ && attr_ok_; }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;

private:
    bool actions_ok_ = false;
    bool attr_ok_ = false;
};

// For example, exit(3) gives 3, while a child ended by SIGKILL (9) gives 137.
std::int32_t exit_code_of(const siginfo_t& info) {
    // A child ended by a signal reports 128 + the signal number, as the shell does.
    if (info.si_code == CLD_EXITED) return static_cast<std::int32_t>(info.si_status);
    return 128 + static_cast<std::int32_t>(info.si_status);
}

// The regular file check matters because folders usually carry the execute bit too, and access()
// alone would accept them. stat follows links, so a link to a program counts.
bool is_executable_file(const std::filesystem::path& candidate) {
    struct stat info;
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0;
}

}  // namespace

Result<ReadCancel> ReadCancel::create() {
    int fds[2];
    // Non-blocking, so raise() cannot hang on a full pipe: the write fails with EAGAIN and its
    // loop ends.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return fail(last_os_error_text());
    return ReadCancel(fds[0], fds[1]);
}

ReadCancel::ReadCancel(ReadCancel&& other) noexcept
    : wait_handle_(std::exchange(other.wait_handle_, -1)), raise_fd_(std::exchange(other.raise_fd_, -1)) {}

ReadCancel::~ReadCancel() {
    if (wait_handle_ >= 0) ::close(wait_handle_);
    if (raise_fd_ >= 0) ::close(raise_fd_);
}

void ReadCancel::raise() const {
    const char byte = 1;
    // One byte keeps the read end readable for every reader; a full pipe already is.
    while (::write(raise_fd_, &byte, 1) < 0 && errno == EINTR) {
    }
}

PipeReadEnd::PipeReadEnd(PipeReadEnd&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

PipeReadEnd& PipeReadEnd::operator=(PipeReadEnd&& other) noexcept {
    // Without this check a self-move would close the handle it is meant to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool PipeReadEnd::is_open() const { return handle_ >= 0; }

void PipeReadEnd::close() {
    if (handle_ >= 0) ::close(std::exchange(handle_, -1));
}

Result<std::size_t> PipeReadEnd::read(char* buffer, std::size_t size, const ReadCancel& cancel) {
    for (;;) {
        // The cancel pipe is only polled and never drained, so one raise() stays visible to every
        // reader and to later calls.
        pollfd fds[2] = {{handle_, POLLIN, 0}, {cancel.native(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error_text());
        }
        // Cancel is tested before the data, so once raised it wins even when output is waiting,
        // and that output stays unread.
        if (fds[1].revents != 0) return std::size_t{0};
        if (fds[0].revents & POLLNVAL) return fail(os_error_text(EBADF));
        // Reached also when poll reports only a hang-up: read then hands out what is still
        // buffered, and 0 once that is gone.
        const ssize_t got = ::read(handle_, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR && errno != EAGAIN) return fail(last_os_error_text());
    }
}

// The source is left with pid -1, which makes its own release() do nothing, so only one object
// ever kills or reaps the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : ended_by_itself_(std::exchange(other.ended_by_itself_, false)), pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        release();
        ended_by_itself_ = std::exchange(other.ended_by_itself_, false);
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() { release(); }

// The child is never reaped before release(): while it is a zombie its pid
// stays reserved, so signalling its process group can never reach a stranger.
Result<std::optional<std::int32_t>> ChildProcess::try_wait() {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            // With WNOHANG, waitid also succeeds while the child is still running; the zeroed
            // si_pid is what tells that case apart.
            if (info.si_pid == 0) return std::optional<std::int32_t>{};
            ended_by_itself_ = true;
            return std::optional<std::int32_t>{exit_code_of(info)};
        }
        if (errno != EINTR) return fail(last_os_error_text());
    }
}

// Leaves the child unreaped, as try_wait does, but does not set ended_by_itself_: release() still
// kills the group if only this call saw the end.
Result<std::int32_t> ChildProcess::wait() {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0) return exit_code_of(info);
        if (errno != EINTR) return fail(last_os_error_text());
    }
}

void ChildProcess::kill_tree() {
    // A negative pid addresses the whole group, whose id equals the child's pid. The guard
    // matters: with pid_ at -1 the call would signal process 1 instead.
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    ended_by_itself_ = false;
}

void ChildProcess::release() {
    if (pid_ <= 0) return;
    // The kill must come before the waitpid below, which frees the pid for reuse.
    if (!ended_by_itself_) kill_tree();
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

Result<SpawnedChild> spawn_child(const SpawnRequest& request) {
    if (holds_nul(request)) return fail(kNulInArguments);
    UniqueFd out_read, out_write, err_read, err_write;
    if (auto made = make_pipe(out_read, out_write); !made) return std::move(made).take_error();
    if (auto made = make_pipe(err_read, err_write); !made) return std::move(made).take_error();

    SpawnSetup setup;
    if (!setup.ok()) return fail(os_error_text(ENOMEM));
    // The posix_spawn family returns its error number instead of setting errno. The first failure
    // stays in rc and skips the remaining steps.
    int rc = 0;
    // File actions run in the child in the order added, before the program is executed, so a
    // relative program path is looked up from working_dir.
    if (request.working_dir) rc = posix_spawn_file_actions_addchdir_np(&setup.actions, request.working_dir->c_str());
    if (rc == 0) rc = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 clears close-on-exec on the copy, so 1 and 2 survive into the program. This relies on
    // make_pipe keeping the sources above 2: equal numbers, or one overwritten by the /dev/null
    // open, would break it.
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, out_write.get(), 1);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), 2);
    // Descriptors that other parts of the program opened without close-on-exec stay out of the child.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    // A group of its own, so a time-out can end everything the command started;
    // default signal handling and an empty mask, whatever this program changed.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Each attribute set below takes effect only if its flag is named here.
    if (rc == 0) rc = posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group numbered after the child's own pid, which is what kill_tree
    // signals.
    if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.attr, 0);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attr, &all);
    if (rc != 0) return fail(os_error_text(rc));

    const std::string program = request.program.string();
    std::vector<char*> argv;
    // Two extra slots hold the program name and the closing null: 3 arguments need 5. The entries
    // borrow from `program` and `request`, which must stay unchanged until posix_spawn returns.
    argv.reserve(request.arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    rc = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (rc != 0) return fail(os_error_text(rc));
    // The parent's write ends close as this function returns. Were they kept open, the readers
    // would never see the end of the output.
    return SpawnedChild{ChildProcess(pid), PipeReadEnd(out_read.release()), PipeReadEnd(err_read.release())};
}

Result<std::filesystem::path> find_executable(std::string_view name) {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // This program's folder goes first, so a tool beside it wins over one of the same name in
    // PATH. If the link cannot be read, only PATH is searched.
    if (!error) folders.push_back(self.parent_path());
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (true) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            // Empty entries are skipped: "/usr/bin::/bin" yields just the two named folders.
            if (!folder.empty()) folders.emplace_back(folder);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const auto& folder : folders) {
        std::filesystem::path candidate = folder / name;
        if (is_executable_file(candidate)) return candidate;
    }
    return fail("program not found");
}

}  // namespace quenro::platform
