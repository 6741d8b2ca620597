// Random paths against the path guard in a temporary home that holds links
// out of it, a credential folder and a link to it. Whatever the text, an
// answer never names a place outside the home or a blocked item, and a path
// with a NUL is always refused.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/credential_blocklist.hpp"
#include "host/path_guard.hpp"
#include "platform/path_resolution.hpp"

namespace {

namespace fs = std::filesystem;

struct Home {
    fs::path real;
    Home() {
        // Under TMPDIR, which scripts/fuzz.sh points at the run's own folder.
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/quenro-fuzz-home-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        if (!made) std::abort();
        real = fs::path(made);
        const fs::path outside = real.string() + "-outside";
        fs::create_directories(outside / "secret");
        fs::create_directories(real / "Docs/Notes");
        fs::create_directories(real / ".ssh");
        fs::create_symlink(outside / "secret", real / "out");
        fs::create_symlink(real / ".ssh", real / "keys");
        fs::create_symlink("../../..", real / "Docs/up");
        fs::create_symlink(real / "missing-target", real / "dangling");
        // The home as typed goes through a link, as a real HOME may.
        fs::create_symlink(real, real.string() + "-link");
        ::setenv("HOME", (real.string() + "-link").c_str(), 1);
    }
};

const Home& home() {
    static const Home made;
    return made;
}

void violation(const char* what, std::string_view input, const fs::path& answer) {
    std::fprintf(stderr, "path guard %s for input of %zu bytes: %s\n", what, input.size(), answer.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& real_home = home().real;
    if (size == 0) return 0;
    // The first byte picks the form: as typed, under "~/", or under the home's real path.
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text;
    switch (data[0] % 3) {
        case 0: text.assign(rest); break;
        case 1: text = "~/" + std::string(rest); break;
        default: text = real_home.string() + "/" + std::string(rest); break;
    }
    const auto result = quenro::resolve_guarded_path(text);
    if (text.find('\0') != std::string::npos) {
        if (result) violation("accepted a NUL", text, *result);
        return 0;
    }
    if (!result) return 0;
    if (!quenro::platform::path_is_within(*result, real_home)) violation("answered outside the home", text, *result);
    if (quenro::touches_credential_material(*result)) violation("answered a blocked item", text, *result);
    // Whatever of the answer exists must really lie inside the home too.
    fs::path existing = *result;
    while (!existing.empty() && !quenro::platform::canonical_path(existing) && existing != existing.parent_path())
        existing = existing.parent_path();
    if (auto canonical = quenro::platform::canonical_path(existing);
        canonical && !quenro::platform::path_is_within(*canonical, real_home))
        violation("answered a path whose existing part lies outside", text, *result);
    return 0;
}
