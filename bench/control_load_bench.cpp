// Load check of the control bridge: wrk against "/health" and against an
// authorised operation route ("/v1/control/press_key", which answers 400
// with its not-implemented text), on loopback, with the bridge running in
// this process on a port the system picks. Prints requests per second for
// each (the operation route as a ratio of the health route, its peer in the
// same run), checks that every answer had the expected status and no socket
// error occurred, and that this process's resident memory stayed flat.
// `--smoke` runs each route for one second.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <nlohmann/json.hpp>

#include "control/bridge/bridge_config.hpp"
#include "control/bridge/bridge_server.hpp"
#include "platform/run_and_capture.hpp"
#include "shell/async_runtime.hpp"

namespace {

namespace fs = std::filesystem;

// Counts answers per status in every wrk thread and prints the totals, with
// wrk's own error counts, once the run is over. The token comes from the
// environment so it never stands on a command line.
constexpr const char* status_counter_lua = R"lua(
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args)
  counts = {}
  if os.getenv("QUENRO_BENCH_ROUTE") == "operation" then
    wrk.method = "POST"
    wrk.body = '{"app":"Bench","key":"Return"}'
    wrk.headers["Content-Type"] = "application/json"
    wrk.headers["authorization"] = "Bearer " .. os.getenv("QUENRO_BENCH_TOKEN")
  end
end
function response(status, headers, body)
  counts[status] = (counts[status] or 0) + 1
end
function done(summary, latency, requests)
  local total = {}
  for _, t in ipairs(threads) do
    for status, n in pairs(t:get("counts")) do total[status] = (total[status] or 0) + n end
  end
  for status, n in pairs(total) do io.write(string.format("status %d %d\n", status, n)) end
  local e = summary.errors
  io.write(string.format("requests %d\n", summary.requests))
  io.write(string.format("errors %d\n", e.connect + e.read + e.write + e.timeout))
end
)lua";

struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "quenro-control-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::uint16_t start_bridge(const fs::path& connection_file) {
    auto config = quenro::bridge_config_from_env(connection_file);
    config.port = 0;  // never the program's own port
    boost::asio::co_spawn(quenro::shell::AsyncRuntime::instance().io(), quenro::run_bridge(std::move(config)),
                          boost::asio::detached);
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(connection_file);
        std::stringstream text;
        text << in.rdbuf();
        auto info = nlohmann::json::parse(text.str(), nullptr, false);
        if (info.is_object() && info["url"].is_string()) {
            std::string url = info["url"];
            return static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

struct RunResult {
    double requests_per_second = 0;
    long requests = 0;
    long errors = -1;
    std::map<int, long> statuses;
};

bool run_wrk(const std::string& route, const std::string& url, const fs::path& script, int seconds,
             RunResult& result) {
    ::setenv("QUENRO_BENCH_ROUTE", route.c_str(), 1);
    auto run = quenro::platform::run_and_capture(
        "wrk", {"-t2", "-c32", "-d" + std::to_string(seconds) + "s", "-s", script.string(), url});
    if (!run) {
        std::fprintf(stderr, "wrk could not run: %s\n", run.error().c_str());
        return false;
    }
    std::istringstream lines(run->stdout_text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, std::regex(R"(^Requests/sec:\s+([0-9.]+))")))
            result.requests_per_second = std::stod(match[1]);
        else if (std::regex_search(line, match, std::regex(R"(^status (\d+) (\d+))")))
            result.statuses[std::stoi(match[1])] = std::stol(match[2]);
        else if (std::regex_search(line, match, std::regex(R"(^requests (\d+))")))
            result.requests = std::stol(match[1]);
        else if (std::regex_search(line, match, std::regex(R"(^errors (\d+))")))
            result.errors = std::stol(match[1]);
    }
    return run->exit_code == 0;
}

// Every answer of the run had `expected` and nothing failed on the sockets.
bool all_answered(const char* name, const RunResult& result, int expected) {
    long matching = result.statuses.count(expected) ? result.statuses.at(expected) : 0;
    bool ok = result.errors == 0 && result.requests > 0 && matching == result.requests &&
              result.statuses.size() == 1;
    std::printf("%-26s %10.0f requests/s  %8ld requests, %ld with status %d, %ld socket errors%s\n", name,
                result.requests_per_second, result.requests, matching, expected, result.errors,
                ok ? "" : "  <-- FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    int seconds = smoke ? 1 : 5;
    if (!quenro::platform::run_and_capture("wrk", {"--version"})) {
        std::printf("wrk is not installed; the control load check is skipped\n");
        return 0;
    }

    Scratch scratch;
    fs::path script = scratch.path / "status_counter.lua";
    std::ofstream(script) << status_counter_lua;

    // A known token for this run, handed to the bridge and to wrk through
    // the environment only.
    std::random_device random;
    std::string token = "bench-" + std::to_string(random()) + std::to_string(random());
    ::setenv("QUENRO_CONTROL_TOKEN", token.c_str(), 1);
    ::setenv("QUENRO_BENCH_TOKEN", token.c_str(), 1);
    std::uint16_t port = start_bridge(scratch.path / "control.connection.json");
    if (port == 0) {
        std::fprintf(stderr, "the bridge did not start\n");
        return 1;
    }
    std::string base = "http://127.0.0.1:" + std::to_string(port);

    RunResult warm_up;
    run_wrk("health", base + "/health", script, 1, warm_up);
    long before = resident_kib();
    RunResult health, operation;
    bool ran = run_wrk("health", base + "/health", script, seconds, health);
    ran = run_wrk("operation", base + "/v1/control/press_key", script, seconds, operation) && ran;
    long after = resident_kib();

    bool ok = ran;
    ok = all_answered("GET /health", health, 200) && ok;
    ok = all_answered("POST press_key (token)", operation, 400) && ok;
    if (health.requests_per_second > 0)
        std::printf("operation route / health route: %.2f\n", operation.requests_per_second / health.requests_per_second);
    // Memory is flat when serving thousands more requests left the resident
    // size within a few MiB of where it stood after the warm-up.
    long growth = after - before;
    bool flat = before > 0 && growth < 8 * 1024;
    std::printf("resident memory: %ld KiB before, %ld KiB after (%+ld KiB)%s\n", before, after, growth,
                flat ? "" : "  <-- GREW");
    return ok && flat ? 0 : 1;
}
