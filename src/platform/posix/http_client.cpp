/*
 * Sends HTTP requests through one libcurl easy handle that a client keeps for its whole life, so a
 * client can run one request at a time. Each request resets the handle, sets its options, and
 * blocks in curl_easy_perform while the callbacks above work on a struct local to that call. A
 * POST answers with the status alone and stops after the head; a GET follows redirects, collects
 * the body under a limit and reports progress. A callback that returns 0 is how either one ends a
 * transfer early.
 */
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

std::string curl_failure_text(CURLcode code, const char* error_buffer) {
    // curl leaves the buffer empty when it has no detail to add, so the general text for the code
    // stands in.
    std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Watches the answer's head line by line; once the final (non-1xx) head is
// complete the transfer is stopped, so the body is never read.
struct HeadWatch {
    bool final_status_seen = false;
    bool complete = false;
};

// After "HTTP/1.1 100 Continue" the code begins with 1, so the blank line that follows is passed
// over. After "HTTP/1.1 200 OK" the flag is set, and the next blank line completes the head.
size_t on_post_header(char* data, size_t size, size_t count, void* user) {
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

size_t on_post_body(char*, size_t, size_t, void*) { return 0; }

bool success(long status) { return status >= 200 && status < 300; }

struct Download {
    CURL* easy = nullptr;
    const HttpGetLimits* limits = nullptr;
    const HttpGetProgress* progress = nullptr;
    HttpGetAnswer answer;
    bool started = false;
    bool too_large = false;
};

std::size_t on_get_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& d = *static_cast<Download*>(user);
    std::size_t length = size * count;
    // Tested before the append, so the body never exceeds the limit: with a limit of 10 and 8
    // bytes held, a piece of 4 aborts, while a piece of 2 still fits.
    if (d.answer.body.size() + length > d.limits->max_body) {
        d.too_large = true;
        return 0;  // aborts the transfer
    }
    long status = 0;
    curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &status);
    // Progress is reported for a 2xx answer only, and started just once, at the first piece. The
    // body of an error answer is still collected, without progress.
    if (success(status) && !d.started) {
        d.started = true;
        curl_off_t announced = -1;
        curl_easy_getinfo(d.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (d.progress->started)
            d.progress->started(announced >= 0 ? std::optional<std::uint64_t>(announced) : std::nullopt);
    }
    d.answer.body.append(data, length);
    if (success(status) && d.progress->chunk) d.progress->chunk(length);
    return length;
}

class CurlClient final : public HttpClient {
public:
    CurlClient(std::unique_ptr<CURL, EasyDeleter> easy, std::chrono::milliseconds post_timeout)
        : easy_(std::move(easy)), post_timeout_(post_timeout) {}

    Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                               const std::string& body) override {
        if (auto valid = check_header_value("authorization", authorization); !valid) return std::move(valid).take_error();
        CURL* easy = easy_.get();
        // Clears the options of the request before, among them pointers to locals of a call that
        // has returned. Open connections survive a reset and can be used again.
        curl_easy_reset(easy);
        std::unique_ptr<curl_slist, ListDeleter> headers;
        // The empty "Expect:" keeps curl from adding its own Expect header, which could make it
        // wait for a 100 answer before sending the body.
        for (std::string header : {"authorization: " + authorization, std::string("content-type: application/json"),
                                   std::string("Expect:")}) {
            curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
            if (grown == nullptr) return fail("out of memory");
            // Append returns the head of the same list, so ownership is let go first; reset alone
            // would free the list it is about to hold. When append fails, headers still owns the
            // old list and frees it.
            headers.release();
            headers.reset(grown);
        }
        char error_buffer[CURL_ERROR_SIZE] = {};
        HeadWatch watch;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(post_timeout_.count()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl does not copy these bytes, so body must live until perform returns. The explicit
        // size lets it hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_post_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &watch);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_post_body);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);

        CURLcode code = curl_easy_perform(easy);
        // Stopping in on_post_header makes curl report a write error, which counts as success once
        // the final head is complete.
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && watch.complete))
            return fail(curl_failure_text(code, error_buffer));
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return static_cast<unsigned>(status);
    }

    Result<HttpGetAnswer> get(const std::string& url, const HttpGetLimits& limits,
                              const HttpGetProgress& progress) override {
        CURL* easy = easy_.get();
        curl_easy_reset(easy);
        Download download;
        download.easy = easy;
        download.limits = &limits;
        download.progress = &progress;
        char error_buffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(limits.whole_request.count()));
        // Gives up when the transfer stays below one byte a second for the stall time, well before
        // the limit on the whole request may run out.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
        // Refuses a body whose announced length is too large before it is read; on_get_body
        // catches one that announces no length.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_get_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &download);

        CURLcode code = curl_easy_perform(easy);
        // Comes before the general check, since an abort by on_get_body would otherwise read as a
        // plain write error.
        if (download.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail(answer_too_large_text(limits.max_body));
        if (code != CURLE_OK) return fail(curl_failure_text(code, error_buffer));
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &download.answer.status);
        // An empty body never reaches on_get_body, so the start is reported here with a length of
        // 0.
        if (success(download.answer.status) && !download.started && progress.started) progress.started(0);
        return std::move(download.answer);
    }

private:
    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::chrono::milliseconds post_timeout_;
};

}  // namespace

Result<std::unique_ptr<HttpClient>> HttpClient::create(std::chrono::milliseconds post_timeout) {
    static std::once_flag once;
    static CURLcode global = CURLE_OK;
    // The global setup runs once per process and its result is kept, so after a failure every
    // later create fails with the same text.
    std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (global != CURLE_OK) return fail(curl_easy_strerror(global));
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return fail("the HTTP client could not be created");
    return std::unique_ptr<HttpClient>(std::make_unique<CurlClient>(std::move(easy), post_timeout));
}

}  // namespace quenro::platform
