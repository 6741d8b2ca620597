/*
 * Makes HTTP requests through WinHTTP: a JSON post that yields only the status, and a download
 * that yields status and body. Both start a Budget, get their handles from open_request and set
 * options before sending. A get runs synchronously on the caller's thread and recomputes the time
 * left before each read. A post runs on the asynchronous session: callbacks take it from send to
 * response head and signal an event in a PostExchange, while the caller waits for that event with
 * a time limit. Closing the request handle ends the work, and for a post it also leads to the
 * exchange being freed.
 */
#include "platform/http_client.hpp"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "common/utf8.hpp"

namespace quenro::platform {
namespace {

// Closes sessions, connections and requests alike; unique_ptr does not call it for a null handle.
struct InternetCloser {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using UniqueInternet = std::unique_ptr<void, InternetCloser>;

// WinHTTP's own codes (12xxx) have their messages in winhttp.dll, not in the system table.
std::string winhttp_error_text(DWORD code) {
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
    // here, which is why the pointer's own address is passed and LocalFree releases it.
    wchar_t* message = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE module = GetModuleHandleW(L"winhttp.dll");
    DWORD length = 0;
    if (module != nullptr)
        length = FormatMessageW(flags | FORMAT_MESSAGE_FROM_HMODULE, module, code, 0,
                                reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // Reached when the module is not loaded or has no text for the code, as with ordinary system
    // errors.
    if (length == 0)
        length = FormatMessageW(flags | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0,
                                reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = "WinHTTP error";
    if (length != 0 && message != nullptr) text = wide_to_utf8(std::wstring_view(message, length));
    if (message != nullptr) LocalFree(message);
    // System messages end in a line break, which would otherwise separate the text from the code
    // appended below.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

// Call it directly after the failing function, before another call can replace the thread's last
// error.
Error last_error() { return fail(winhttp_error_text(GetLastError())); }

bool success(DWORD status) { return status >= 200 && status < 300; }

// WinHTTP bounds each phase separately; giving each phase only what is left
// of the whole budget keeps the request as a whole bounded.
class Budget {
public:
    using clock = std::chrono::steady_clock;
    // A zero `whole` leaves the request as a whole unbounded.
    explicit Budget(std::chrono::milliseconds whole) : bounded_(whole.count() > 0), deadline_(clock::now() + whole) {}

    bool spent() const { return bounded_ && clock::now() >= deadline_; }

    // `phase`, cut to what is left; at least 1 ms, since 0 means "no limit" to WinHTTP.
    int ms(std::chrono::milliseconds phase) const {
        // With 4200 ms left, a 30000 ms phase becomes 4200 and a 1000 ms phase stays 1000. Past
        // the deadline the difference is zero or negative and the clamp makes it 1, so callers
        // that loop need spent() to notice the end.
        auto left = phase.count();
        if (bounded_)
            left = std::min<long long>(left, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - clock::now()).count());
        return static_cast<int>(std::clamp<long long>(left, 1, INT_MAX));
    }

private:
    // When false, deadline_ has no meaning and neither method consults it.
    bool bounded_;
    clock::time_point deadline_;
};

// Members are destroyed in reverse order, so the request closes before the connection it was
// opened on; keep the request declared last.
struct OpenRequest {
    UniqueInternet connection;
    UniqueInternet request;
};

// Splits the URL and prepares a request without sending it, so the caller can still set options.
// The session must outlive the returned handles. Any scheme other than http and https is an error.
Result<OpenRequest> open_request(HINTERNET session, const std::string& url, const wchar_t* verb) {
    std::wstring wide_url = utf8_to_wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point into wide_url instead of
    // copying. The parts are not terminated there, hence the counted copies below, and wide_url
    // must stay unchanged until they are made.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide_url.c_str(), static_cast<DWORD>(wide_url.size()), 0, &parts)) return last_error();
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return fail(winhttp_error_text(ERROR_WINHTTP_UNRECOGNIZED_SCHEME));
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    OpenRequest open;
    open.connection.reset(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
    if (!open.connection) return last_error();
    DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    open.request.reset(WinHttpOpenRequest(open.connection.get(), verb, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!open.request) return last_error();
    return open;
}

Result<DWORD> status_code(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    // The number flag makes WinHTTP store a DWORD rather than text, so `size` must be exactly that
    // of `status`.
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return last_error();
    return status;
}

// The announced length, read as text so that lengths past 4 GiB are not cut.
std::optional<std::uint64_t> content_length(HINTERNET request) {
    // Room for 31 characters and a terminator, more than the 20 digits of the largest 64-bit
    // value; a longer header makes the query fail and counts as no length.
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    std::uint64_t length = 0;
    std::size_t digits = 0;
    for (const wchar_t* c = text; *c >= L'0' && *c <= L'9'; ++c, ++digits) {
        // Tested before multiplying: at the limit, 1844674407370955160, ten times the value plus a
        // digit of 9 still fits in 64 bits. Anything larger is reported as unknown rather than
        // wrapped to a small length.
        if (length > (UINT64_MAX - 9) / 10) return std::nullopt;
        length = length * 10 + static_cast<std::uint64_t>(*c - L'0');
    }
    if (digits == 0) return std::nullopt;
    return length;
}

// WinHTTP bounds each phase of a request on its own, and a peer that trickles
// its answer's head never lets a phase run out; so posts run asynchronously
// and the caller stops waiting at the deadline of the request as a whole.
// What the callbacks touch lives until WinHTTP says the request's handle is
// closing, the last callback it makes; the caller reads it only before it
// closes the request.
struct PostExchange {
    // Manual reset and initially unsignalled, so a finish that comes before the caller starts
    // waiting is still seen.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD error = ERROR_SUCCESS;
    // WinHTTP reads the body while it sends, maybe after the caller gave up.
    std::string body;

    ~PostExchange() {
        if (done != nullptr) CloseHandle(done);
    }

    // Installs the callbacks on `request`; from then on closing the request frees the exchange.
    static Result<PostExchange*> start(HINTERNET request, std::string body) {
        // Owned here until the context is set, so each early return frees the exchange itself.
        auto exchange = std::make_unique<PostExchange>();
        exchange->body = std::move(body);
        if (exchange->done == nullptr) return fail(winhttp_error_text(GetLastError()));
        constexpr DWORD events = WINHTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE | WINHTTP_CALLBACK_FLAG_HEADERS_AVAILABLE |
                                 WINHTTP_CALLBACK_FLAG_REQUEST_ERROR | WINHTTP_CALLBACK_FLAG_HANDLES;
        if (WinHttpSetStatusCallback(request, on_event, events, 0) == WINHTTP_INVALID_STATUS_CALLBACK)
            return last_error();
        // The context set on the handle, not only passed with the send, so a
        // send that fails at once still frees the exchange when the request closes.
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(exchange.get());
        if (!WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) return last_error();
        // Ownership passes to the request handle: the closing callback deletes the exchange, and
        // the returned pointer is only borrowed.
        return exchange.release();
    }

    void finish(DWORD code) {
        // Stored before the event is signalled, so a caller woken by the event reads the final
        // code.
        error = code;
        SetEvent(done);
    }

    static void CALLBACK on_event(HINTERNET handle, DWORD_PTR context, DWORD status, void* info, DWORD) {
        auto* exchange = reinterpret_cast<PostExchange*>(context);
        // The context is null until start has set it; in that time the exchange still belongs to
        // start, so there is nothing to do here.
        if (exchange == nullptr) return;
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
                // The response may be asked for only once the send is complete. If this call fails
                // at once no later callback need follow, so the failure is reported here rather
                // than leaving the caller to wait out its deadline.
                if (!WinHttpReceiveResponse(handle, nullptr)) exchange->finish(GetLastError());
                break;
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                exchange->finish(ERROR_SUCCESS);
                break;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                exchange->finish(static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError);
                break;
            // Runs for every exchange whose context was set, whether the post succeeded, failed or
            // timed out; nothing may touch the exchange afterwards.
            case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
                delete exchange;
                break;
            default:
                break;
        }
    }
};

class WinHttpClient final : public HttpClient {
public:
    WinHttpClient(UniqueInternet session, UniqueInternet async_session, std::chrono::milliseconds post_timeout)
        : session_(std::move(session)), async_session_(std::move(async_session)), post_timeout_(post_timeout) {}

    Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                               const std::string& body) override {
        // Checked before any handle is opened, because the value is joined into a header block
        // whose lines are separated by CR LF.
        if (auto valid = check_header_value("authorization", authorization); !valid) return std::move(valid).take_error();
        const Budget budget(post_timeout_);
        auto open = open_request(async_session_.get(), url, L"POST");
        if (!open) return std::move(open).take_error();
        HINTERNET request = open->request.get();
        // A 3xx answer is returned as its status; the post is not repeated at another address.
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        if (!WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy)) return last_error();
        int phase = budget.ms(post_timeout_);
        if (!WinHttpSetTimeouts(request, phase, phase, phase, phase)) return last_error();

        auto started = PostExchange::start(request, body);
        if (!started) return std::move(started).take_error();
        PostExchange* exchange = *started;
        std::wstring headers = utf8_to_wide("authorization: " + authorization + "\r\ncontent-type: application/json");
        // Taken from the exchange's copy, as is the data pointer below, because the asynchronous
        // send may still read the body after this method and its arguments are gone.
        const auto length = static_cast<DWORD>(exchange->body.size());
        if (!WinHttpSendRequest(request, headers.c_str(), static_cast<DWORD>(headers.size()), exchange->body.data(),
                                length, length, reinterpret_cast<DWORD_PTR>(exchange)))
            return last_error();
        // Closing the request (when `open` goes) cancels whatever is still running.
        if (WaitForSingleObject(exchange->done, static_cast<DWORD>(budget.ms(post_timeout_))) != WAIT_OBJECT_0)
            return fail(winhttp_error_text(ERROR_WINHTTP_TIMEOUT));
        // The event signals failure as well as success, so the stored code must be checked before
        // the headers are queried.
        if (exchange->error != ERROR_SUCCESS) return fail(winhttp_error_text(exchange->error));
        auto status = status_code(request);
        if (!status) return std::move(status).take_error();
        return static_cast<unsigned>(*status);
    }

    Result<HttpGetAnswer> get(const std::string& url, const HttpGetLimits& limits,
                              const HttpGetProgress& progress) override {
        // A zero whole_request leaves only the limits on the single phases.
        const Budget budget(limits.whole_request);
        const std::chrono::milliseconds stall = limits.stall;
        auto open = open_request(session_.get(), url, L"GET");
        if (!open) return std::move(open).take_error();
        HINTERNET request = open->request.get();
        // As on linux: redirects between http and https both ways, five at most.
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
        DWORD redirects = 5;
        if (!WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy) ||
            !WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects))
            return last_error();
        // In order: name resolution, connecting, sending and receiving. Each is cut to the time
        // left, so with a 10-second budget the 30-second phases get at most 10.
        if (!WinHttpSetTimeouts(request, budget.ms(std::chrono::seconds(30)), budget.ms(std::chrono::seconds(30)),
                                budget.ms(stall), budget.ms(stall)))
            return last_error();
        if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            return last_error();
        if (!WinHttpReceiveResponse(request, nullptr)) return last_error();
        auto status = status_code(request);
        if (!status) return std::move(status).take_error();

        HttpGetAnswer answer;
        answer.status = static_cast<long>(*status);
        const auto announced = content_length(request);
        // Refuses an oversized answer before any of its body is read; the check in the loop covers
        // answers that announce no length.
        if (announced && *announced > limits.max_body) return fail(answer_too_large_text(limits.max_body));
        bool started = false;
        std::string chunk(64 * 1024, '\0');
        for (;;) {
            // Needed because ms() never goes below 1: without it a peer sending a little at a time
            // could keep the loop going past the deadline.
            if (budget.spent()) return fail(winhttp_error_text(ERROR_WINHTTP_TIMEOUT));
            // With a stall limit of 20 seconds and 5 seconds left, this read may wait only 5.
            int wait = budget.ms(stall);
            WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait);
            DWORD read = 0;
            if (!WinHttpReadData(request, chunk.data(), static_cast<DWORD>(chunk.size()), &read)) return last_error();
            if (read == 0) break;
            // Checked before appending, so the body never grows beyond max_body; an answer of
            // exactly that size is accepted.
            if (answer.body.size() + read > limits.max_body) return fail(answer_too_large_text(limits.max_body));
            // Progress is reported only for 2xx answers, and started comes once, before the first
            // chunk. The body of another status is still collected for the caller.
            if (success(*status) && !started) {
                started = true;
                if (progress.started) progress.started(announced);
            }
            answer.body.append(chunk.data(), read);
            if (success(*status) && progress.chunk) progress.chunk(read);
        }
        // A successful answer with an empty body never reaches the report in the loop, so started
        // is called here with a length of 0.
        if (success(*status) && !started && progress.started) progress.started(0);
        return answer;
    }

private:
    UniqueInternet session_;        // downloads, synchronous
    UniqueInternet async_session_;  // posts, so their wait can end at their deadline
    std::chrono::milliseconds post_timeout_;
};

}  // namespace

// Fails if either session cannot be opened. Asynchronous operation is chosen for a whole session
// and inherited by its requests, so blocking downloads and callback-driven posts each need their
// own.
Result<std::unique_ptr<HttpClient>> HttpClient::create(std::chrono::milliseconds post_timeout) {
    UniqueInternet session(WinHttpOpen(L"quenro", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return last_error();
    UniqueInternet async_session(WinHttpOpen(L"quenro", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                             WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!async_session) return last_error();
    return std::unique_ptr<HttpClient>(
        std::make_unique<WinHttpClient>(std::move(session), std::move(async_session), post_timeout));
}

}  // namespace quenro::platform
