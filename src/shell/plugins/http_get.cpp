/*
 * Runs one libcurl transfer on the calling thread, blocking until it ends, and gathers the body in
 * memory. http_get keeps a Transfer on its stack, and curl_easy_perform hands each received piece
 * to on_data, which enforces the size limit, reports progress and appends. The limits and progress
 * objects are only borrowed, which works because no callback runs after http_get returns.
 */
#include "shell/plugins/http_get.hpp"

#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace quenro::shell {
namespace {

struct Transfer {
    CURL* curl = nullptr;
    const HttpGetLimits* limits = nullptr;
    const HttpGetProgress* progress = nullptr;
    HttpGetAnswer answer;
    bool started = false;
    // Records that on_data stopped the transfer itself, since libcurl reports such a stop only as
    // a write error.
    bool too_large = false;
};

bool success(long status) { return status >= 200 && status < 300; }

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    // The limit is inclusive: with max_body 10 and 8 bytes stored, a piece of 2 is accepted and a
    // piece of 3 ends the transfer before it is stored.
    if (t.answer.body.size() + length > t.limits->max_body) {
        t.too_large = true;
        return 0;  // aborts the transfer
    }
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    // The headers have been read by now, so the status is known. Bodies of other statuses are
    // still stored, but without progress calls.
    if (success(status) && !t.started) {
        t.started = true;
        curl_off_t announced = -1;
        // libcurl gives -1 when the server announced no length, which becomes an empty optional
        // below.
        curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (t.progress->started)
            t.progress->started(announced >= 0 ? std::optional<std::uint64_t>(announced) : std::nullopt);
    }
    t.answer.body.append(data, length);
    if (success(status) && t.progress->chunk) t.progress->chunk(length);
    return length;
}

}  // namespace

Result<HttpGetAnswer> http_get(const std::string& url, const HttpGetLimits& limits, const HttpGetProgress& progress) {
    static std::once_flag global_init;
    // Concurrent first callers wait here until the global setup has finished.
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("cannot start an HTTP request");
    Transfer transfer;
    transfer.curl = curl.get();
    transfer.limits = &limits;
    transfer.progress = &progress;
    char error[CURL_ERROR_SIZE] = "";

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limits.whole_request.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
    // Refuses an announced length over the limit before the body arrives; on_data catches bodies
    // that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

    CURLcode code = curl_easy_perform(c);
    // Must come before the general check, or a stop by on_data would be reported as a plain write
    // error.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail("the answer is larger than " + std::to_string(limits.max_body) + " bytes");
    if (code != CURLE_OK) return fail(error[0] ? std::string(error) : std::string(curl_easy_strerror(code)));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.answer.status);
    // An empty body never reaches on_data, so the start of a 2xx answer is reported here with
    // length 0.
    if (success(transfer.answer.status) && !transfer.started && progress.started) progress.started(0);
    return std::move(transfer.answer);
}

}  // namespace quenro::shell
