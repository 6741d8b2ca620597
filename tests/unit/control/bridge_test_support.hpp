#pragma once
// Shared pieces of the control tests: a private temporary folder, a captured
// standard error, a bounded loopback HTTP exchange, and a bridge started on a
// port the system picks. Their bodies are compiled once, in the test support
// library (bridge_test_support.cpp), not again in every test file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "control/bridge/bridge_server.hpp"
#include "support/scoped_env.hpp"
#include "shell/async_runtime.hpp"

namespace quenro::testing_support {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("quenro-control-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Wine keeps no access lists on files and its WinHTTP ignores the request
// time-outs, so those behaviours can only be observed on real windows.
bool running_under_wine();

// Environment variables set for one scope: the one helper all tests share.
using quenro::testing::ScopedEnv;

std::string read_text_file(const std::filesystem::path& path);

// Standard error sent to a file while the object lives, readable at any time,
// so lines written by background tasks can be waited for.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const { return read_text_file(file_); }

    // Waits until the captured text holds `needle`; answers the text seen.
    std::string wait_for(std::string_view needle, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    TempDir dir_;
    std::filesystem::path file_;
    int saved_ = -1;
};

struct HttpAnswer {
    int status = 0;  // 0: no answer (the connection failed or closed)
    std::string content_type;
    std::string body;
    std::string allow;
};

// Sends `raw` (one or more complete requests) to 127.0.0.1:`port` and reads
// one answer, all within a few seconds.
HttpAnswer exchange(std::uint16_t port, const std::string& raw);

// A request text with the usual head lines; `headers` are extra lines, each ending in "\r\n".
std::string request_text(std::string_view method, std::string_view target, std::string_view headers = {},
                         std::string_view body = {});

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Starts the bridge on the shared runtime with a port the system picks and
// answers that port, read back from the connection file the bridge wrote.
// The bridge then serves until the test process ends, as it does in the program.
std::uint16_t start_bridge(const std::string& token, const std::filesystem::path& connection_file,
                           BridgeLimits limits = {});

}  // namespace quenro::testing_support
