#include "platform/http_client.hpp"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

namespace quenro::platform {
namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Watches the answer's head line by line; once the final (non-1xx) head is
// complete the transfer is stopped, so the body is never read.
struct HeadWatch {
    bool final_status_seen = false;
    bool complete = false;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* watch = static_cast<HeadWatch*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        auto code_start = line.find(' ');
        watch->final_status_seen = code_start != std::string_view::npos && code_start + 1 < line.size() &&
                                   line[code_start + 1] != '1';
    } else if ((line == "\r\n" || line == "\n") && watch->final_status_seen) {
        watch->complete = true;
        return 0;  // stops the transfer: the head is all we wanted
    }
    return size * count;
}

size_t on_body(char*, size_t, size_t, void*) { return 0; }

class CurlClient final : public HttpClient {
public:
    CurlClient(std::unique_ptr<CURL, EasyDeleter> easy, std::chrono::milliseconds timeout)
        : easy_(std::move(easy)), timeout_(timeout) {}

    Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                               const std::string& body) override {
        if (auto valid = check_header_value("authorization", authorization); !valid) return std::move(valid).take_error();
        CURL* easy = easy_.get();
        curl_easy_reset(easy);
        std::unique_ptr<curl_slist, ListDeleter> headers;
        for (std::string header : {"authorization: " + authorization, std::string("content-type: application/json"),
                                   std::string("Expect:")}) {
            curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
            if (grown == nullptr) return fail("out of memory");
            headers.release();
            headers.reset(grown);
        }
        char error_buffer[CURL_ERROR_SIZE] = {};
        HeadWatch watch;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &watch);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);

        CURLcode code = curl_easy_perform(easy);
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && watch.complete)) {
            std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            return fail(std::move(text));
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return static_cast<unsigned>(status);
    }

private:
    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::chrono::milliseconds timeout_;
};

}  // namespace

Result<std::unique_ptr<HttpClient>> HttpClient::create(std::chrono::milliseconds timeout) {
    static std::once_flag once;
    static CURLcode global = CURLE_OK;
    std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (global != CURLE_OK) return fail(curl_easy_strerror(global));
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return fail("the HTTP client could not be created");
    return std::unique_ptr<HttpClient>(std::make_unique<CurlClient>(std::move(easy), timeout));
}

}  // namespace quenro::platform
