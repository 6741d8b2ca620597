/*
 * Starts a program with posix_spawnp under prepared file actions and attributes, then passes its
 * pid to a ReapedChild whose wait runs on a blocking worker. The caller gets its answer without
 * waiting for the program to end, so its exit status is not reported. Errors in the preparation or
 * the spawn itself come back as text naming the program.
 */
#include "shell/plugins/detached_launch.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/os_error.hpp"
#include "shell/async_runtime.hpp"

extern char** environ;

namespace quenro::shell {
namespace {

// Owns a started child until it has been waited for.
class ReapedChild {
public:
    explicit ReapedChild(pid_t pid) : pid_(pid) {}
    ~ReapedChild() { wait(); }
    ReapedChild(const ReapedChild&) = delete;
    ReapedChild& operator=(const ReapedChild&) = delete;

    // A negative pid_ marks a child already waited for, so an explicit call followed by the
    // destructor waits once. A second waitpid could hit an unrelated child that has been given the
    // same number.
    void wait() {
        if (pid_ < 0) return;
        // A signal can interrupt waitpid while the child still runs, so EINTR alone repeats the
        // call.
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_;
};

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // These calls return the error number instead of setting errno, so the first nonzero result
    // goes straight to the caller.
    int prepare() {
        for (int fd = 0; fd <= 2; ++fd)
            if (int e = posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0))
                return e;
        if (int e = posix_spawn_file_actions_addclosefrom_np(&actions_, 3)) return e;
        // A session of its own: the child must not share our fate when we end.
        return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID);
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

Result<void> launch_detached(const std::string& program, const std::vector<std::string>& arguments) {
    SpawnSetup setup;
    if (int e = setup.prepare()) return fail("cannot start " + program + ": " + os_error_text(e));

    // The pointers borrow from program and arguments, which outlive the spawn call. One argument
    // gives three entries: the program, the argument and the closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int e = posix_spawnp(&pid, program.c_str(), &setup.actions_, &setup.attributes_, argv.data(), environ);
    if (e == ENOENT && program.find('/') == std::string::npos) return fail(program + " was not found on PATH");
    if (e) return fail("cannot start " + program + ": " + os_error_text(e));

    // The task shares ownership: if it is destroyed without running, the last reference's
    // destructor does the waiting instead.
    auto child = std::make_shared<ReapedChild>(pid);
    AsyncRuntime::instance().spawn_blocking([child] { child->wait(); });
    return {};
}

}  // namespace quenro::shell
