// Our file search against `find -iname` (on a wide tree and on a deep chain
// of folders) and our file read (with its Base64 form) against the `base64`
// tool, on the same tree and file in the same run.
// Prints each pair's best time and the ratio. `--smoke` builds a small tree
// and runs each once, to show the benchmark still works.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.hpp"
#include "host/file_tools.hpp"
#include "host/search.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using quenro::bench::best_seconds;
using quenro::bench::report;

struct Shape {
    int top_folders;
    int sub_folders;
    int files_per_folder;
    std::size_t total_entries;  // filled up with files at the top; 0: none
    int chain_depth;            // folders of the deep chain, one inside the other
    int repetitions;
};

// Removes the scratch folder on every way out.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "quenro-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = fs::canonical(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

std::size_t build_tree(const fs::path& root, const Shape& shape) {
    static const char* const kExtensions[] = {".txt", ".log", ".md", ".json"};
    std::size_t entries = 0;
    for (int t = 0; t < shape.top_folders; ++t) {
        const fs::path top = root / ("project" + std::to_string(t));
        fs::create_directory(top);
        ++entries;
        for (int s = 0; s < shape.sub_folders; ++s) {
            const fs::path sub = top / ("module" + std::to_string(s));
            fs::create_directory(sub);
            ++entries;
            for (int f = 0; f < shape.files_per_folder; ++f) {
                touch(sub.native() + "/File" + std::to_string(f) + kExtensions[f % 4]);
                ++entries;
            }
        }
    }
    for (int f = 0; entries < shape.total_entries; ++f, ++entries)
        touch(root.native() + "/Top" + std::to_string(f) + kExtensions[f % 4]);
    return entries;
}

// `depth` folders named "d", each inside the last, with one file at the
// bottom. Made by name below the last one, as a deep path may not fit the
// system's limit on a path's length.
void build_chain(const fs::path& root, int depth) {
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; folder >= 0 && level < depth; ++level) {
        const int next =
            ::mkdirat(folder, "d", 0755) == 0 ? ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(folder);
        folder = next;
    }
    const int file = folder >= 0 ? ::openat(folder, "Bottom.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0644) : -1;
    if (file < 0) {
        std::perror("deep chain");
        std::exit(1);
    }
    ::close(file);
    ::close(folder);
}

// Runs a program with its output thrown away; its exit status.
int run_quietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    for (int i = 1; i < argc; ++i) smoke = smoke || std::strcmp(argv[i], "--smoke") == 0;
    const Shape shape = smoke ? Shape{2, 5, 20, 0, 200, 1} : Shape{20, 20, 498, 200'000, 2'000, 7};

    ScratchFolder scratch;
    ::setenv("HOME", scratch.path.c_str(), 1);  // the search stays inside the home directory
    const fs::path tree = scratch.path / "tree";
    fs::create_directory(tree);
    const std::size_t entries = build_tree(tree, shape);
    std::printf("tree of %zu entries in %s\n", entries, tree.c_str());

    // Search: "*7.LOG" matches one file in twenty.
    const std::string pattern = "*7.LOG";
    std::size_t matches = 0;
    bool truncated = false;
    auto our_search = [&] {
        auto found = quenro::host_search_files({tree.string(), pattern, 1000});
        if (!found) {
            std::fprintf(stderr, "search failed: %s\n", found.error().c_str());
            std::exit(1);
        }
        matches = found->matches.size();
        truncated = found->truncated;
    };
    auto find_search = [&] {
        if (run_quietly({"find", tree.string(), "-iname", pattern}) != 0) {
            std::fprintf(stderr, "find failed\n");
            std::exit(1);
        }
    };
    our_search();  // warm the caches for both
    find_search();
    const double search_ours = best_seconds(shape.repetitions, our_search);
    const double search_find = best_seconds(shape.repetitions, find_search);
    std::printf("search found %zu matches (truncated %s)\n", matches, truncated ? "true" : "false");

    // Deep: every folder of the chain is entered below the one before it.
    const fs::path chain = scratch.path / "chain";
    fs::create_directory(chain);
    build_chain(chain, shape.chain_depth);
    std::size_t chain_matches = 0;
    auto our_chain_search = [&] {
        auto found = quenro::host_search_files({chain.string(), "bottom.TXT", 1000});
        if (!found) {
            std::fprintf(stderr, "chain search failed: %s\n", found.error().c_str());
            std::exit(1);
        }
        chain_matches = found->matches.size();
    };
    auto find_chain_search = [&] {
        if (run_quietly({"find", chain.string(), "-iname", "bottom.TXT"}) != 0) {
            std::fprintf(stderr, "find failed on the chain\n");
            std::exit(1);
        }
    };
    our_chain_search();
    find_chain_search();
    const double chain_ours = best_seconds(shape.repetitions, our_chain_search);
    const double chain_find = best_seconds(shape.repetitions, find_chain_search);
    std::printf("chain of %d folders: search found %zu matches\n", shape.chain_depth, chain_matches);
    if (chain_matches != 1) {
        std::fprintf(stderr, "the chain's file was not found\n");
        std::exit(1);
    }

    // Read: 8,000,000 random bytes travel as Base64.
    const fs::path blob = scratch.path / "blob.bin";
    {
        std::string bytes(smoke ? 100'000 : 8'000'000, '\0');
        std::mt19937_64 random(42);
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t v = random();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        FILE* out = std::fopen(blob.c_str(), "wb");
        const bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out == nullptr || std::fclose(out) != 0 || !written) {
            std::perror(blob.c_str());
            std::exit(1);
        }
    }
    std::size_t encoded = 0;
    auto our_read = [&] {
        auto read = quenro::host_read_file({blob.string(), std::nullopt, 8'000'000});
        if (!read || read->encoding != "base64") {
            std::fprintf(stderr, "read failed\n");
            std::exit(1);
        }
        encoded = read->content.size();
    };
    auto tool_read = [&] {
        if (run_quietly({"base64", blob.string()}) != 0) {
            std::fprintf(stderr, "base64 failed\n");
            std::exit(1);
        }
    };
    our_read();
    tool_read();
    const double read_ours = best_seconds(shape.repetitions, our_read);
    const double read_tool = best_seconds(shape.repetitions, tool_read);
    std::printf("read produced %zu Base64 characters\n", encoded);

    report("host_search_files", "find -iname", search_ours, search_find, 1.0);
    report("host_search_files (deep chain)", "find -iname", chain_ours, chain_find, 2.0);
    report("host_read_file (read + Base64)", "base64", read_ours, read_tool, 1.5);
    return 0;
}
