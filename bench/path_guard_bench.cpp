// The path guard on deep paths: a path of 2,000 and of 20,000 names below a
// tree 1,000 folders deep (the first 1,000 names exist, the rest are to be
// made), against the budget of 50 and 500 ms and against the kernel walking
// the existing part once (a single stat of it), in the same run. `--smoke`
// uses a small tree and runs each once, to show the benchmark still works.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_timing.hpp"
#include "host/path_guard.hpp"

namespace {

namespace fs = std::filesystem;
using quenro::bench::best_seconds;

// A scratch home, removed on every way out (name by name from the bottom:
// the tree is deeper than the system takes a path).
struct ScratchHome {
    fs::path path;
    int levels = 0;
    explicit ScratchHome(int depth) : levels(depth) {
        std::string pattern = (fs::temp_directory_path() / "quenro-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = fs::canonical(pattern);
        int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels; ++i) {
            if (folder < 0 || ::mkdirat(folder, "d", 0755) != 0) {
                std::perror("mkdirat");
                std::exit(1);
            }
            const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        if (folder >= 0) ::close(folder);
        ::setenv("HOME", path.c_str(), 1);
    }
    ~ScratchHome() {
        for (int depth = levels; depth > 0; --depth) {
            std::string parent = path.native();
            for (int i = 1; i < depth; ++i) parent += "/d";
            const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0) break;
            ::unlinkat(folder, "d", AT_REMOVEDIR);
            ::close(folder);
        }
        ::rmdir(path.c_str());
    }
};

std::string names(int count, const char* name) {
    std::string text;
    for (int i = 0; i < count; ++i) (text += i == 0 ? "" : "/") += name;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    for (int i = 1; i < argc; ++i) smoke = smoke || std::strcmp(argv[i], "--smoke") == 0;
    const int levels = smoke ? 100 : 1'000;
    const int repetitions = smoke ? 1 : 5;
    ScratchHome home(levels);

    const std::string existing = names(levels, "d");
    const fs::path existing_path = home.path / existing;
    const double floor = best_seconds(repetitions, [&] {
        struct stat info;
        if (::stat(existing_path.c_str(), &info) != 0) std::perror("stat");
    });

    std::printf("tree %d folders deep; floor: one stat of the existing part, %.3f ms\n", levels, floor * 1e3);
    for (const auto& [components, budget] : {std::pair{2 * levels, 0.050}, std::pair{20 * levels, 0.500}}) {
        const std::string requested = existing + "/" + names(components - levels, "new");
        bool ok = true;
        const double ours = best_seconds(repetitions, [&] { ok = ok && quenro::resolve_guarded_path(requested).ok(); });
        std::printf("resolve_guarded_path, %6d names %9.2f ms   budget %6.0f ms%s   %.0f x the floor%s\n", components,
                    ours * 1e3, budget * 1e3, ours <= budget ? "" : ", MISSED", ours / floor,
                    ok ? "" : "   (REFUSED)");
    }
    return 0;
}
