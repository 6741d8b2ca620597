#include "host/host_info.hpp"

#include <optional>
#include <string>
#include <vector>

#include "common/display_path.hpp"
#include "common/unicode_trim.hpp"
#include "platform/env_var_text.hpp"
#include "platform/home.hpp"
#include "platform/run_and_capture.hpp"

namespace quenro {
namespace {

#ifdef _WIN32
constexpr const char* kPlatform = "windows";
const char* const kVersionProgram = "cmd";
const std::vector<std::string> kVersionArguments = {"/C", "ver"};
#else
constexpr const char* kPlatform = "linux";
const char* const kVersionProgram = "uname";
const std::vector<std::string> kVersionArguments = {"-sr"};
#endif

// The helper's trimmed standard output when it ran and ended with status 0.
std::string helper_output(const char* program, const std::vector<std::string>& arguments) {
    auto run = platform::run_and_capture(program, arguments);
    if (!run || run->exit_code != 0) return {};
    return std::string(trim_unicode_whitespace(run->stdout_text));
}

std::string host_name() {
    // HOSTNAME counts only when COMPUTERNAME is not set at all; an empty
    // chosen value goes on to uname, never to the other variable.
    std::optional<std::string> chosen = platform::env_var_text("COMPUTERNAME");
    if (!chosen) chosen = platform::env_var_text("HOSTNAME");
    if (chosen && !chosen->empty()) return *chosen;
    std::string from_uname = helper_output("uname", {"-n"});
    if (!from_uname.empty()) return from_uname;
    return "this computer";
}

}  // namespace

HostInfo host_info() {
    HostInfo info;
    info.platform = kPlatform;
    info.hostname = host_name();
    info.os_version = helper_output(kVersionProgram, kVersionArguments);
    if (auto home = platform::home_directory()) info.workdir = display_path(*home);
    return info;
}

}  // namespace quenro
