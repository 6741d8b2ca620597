/*
 * Starts the service through npm in a process group of its own, reads its ready line from a pipe
 * to learn the address, and sends it control requests with libcurl. The constructor returns only
 * once the address is known and throws otherwise. A positive pid_ means there is still a process
 * group to end.
 */
#pragma once
// The stand-in service as a real child process on a free loopback port, for
// tests of the parts that talk to the hosted service. Ended with its whole
// process group when the fixture goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include <curl/curl.h>

extern char** environ;

namespace quenro::test {

class StandInService {
public:
    StandInService() {
        std::filesystem::path service =
            std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." / ".." / "service";
        int out[2];
        // The close-on-exec flag keeps both pipe ends out of the child; the copy that adddup2 puts
        // on its stdout does not inherit the flag and stays open.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Group 0 makes the child leader of a new group whose id equals its pid, so one kill on
        // the negative pid reaches npm and the processes it starts in that group.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string prefix = service.lexically_normal().string();
        const char* argv[] = {"npm", "--silent", "--prefix", prefix.c_str(), "start", "--", "--port", "0", "--test",
                              nullptr};
        int error = posix_spawnp(&pid_, "npm", &actions, &attributes, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(out[1]);
        if (error) {
            ::close(out[0]);
            throw std::runtime_error("cannot start the stand-in service with npm");
        }
        std::string seen = read_until_ready(out[0]);
        ::close(out[0]);
        const std::string ready = "stand-in service listening on ";
        std::size_t at = seen.find(ready);
        if (at == std::string::npos) {
            // The destructor does not run when a constructor throws, so the child has to be ended
            // here.
            stop();
            throw std::runtime_error("the stand-in service did not start; it said: " + seen);
        }
        url_ = seen.substr(at + ready.size());
        url_ = url_.substr(0, url_.find_first_of("\r\n"));
    }
    ~StandInService() { stop(); }
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    const std::string& url() const { return url_; }

    // A request to the test control; answers the status.
    long send(const std::string& method, const std::string& path, const std::string& json_body = "") const {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
            curl_slist_append(nullptr, "content-type: application/json"), curl_slist_free_all);
        std::string url = url_ + path;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
        // Returning the full size tells libcurl the data was taken; a smaller number would abort
        // the transfer, and with no callback the body would go to stdout.
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION,
                         +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
        // libcurl keeps only the pointer, so json_body must live until the transfer ends. The
        // method word set above still replaces the POST that this option implies.
        if (!json_body.empty()) curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, json_body.c_str());
        // 0 is no HTTP status, so it marks a request that got no complete response.
        if (curl_easy_perform(curl.get()) != CURLE_OK) return 0;
        long status = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    // The first line of output, within 60 seconds.
    static std::string read_until_ready(int fd) {
        std::string seen;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (seen.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            // The 200 ms limit brings the loop back to its deadline check even when the child
            // prints nothing.
            if (::poll(&p, 1, 200) <= 0) continue;
            char buffer[512];
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            // Zero means each write end is closed, so a child that dies early ends the wait at
            // once. This relies on the constructor having closed its own write end first.
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return seen;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        // 100 tries of 50 ms leave the leader about five seconds to exit after SIGTERM before the
        // whole group is killed.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                ::kill(-pid_, SIGKILL);  // anything of the group still left
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string url_;
};

}  // namespace quenro::test
