#include "platform/http_client.hpp"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>

#include "common/utf8.hpp"

namespace quenro::platform {
namespace {

struct InternetCloser {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using UniqueInternet = std::unique_ptr<void, InternetCloser>;

// WinHTTP's own codes (12xxx) have their messages in winhttp.dll, not in the system table.
std::string winhttp_error_text(DWORD code) {
    wchar_t* message = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE module = GetModuleHandleW(L"winhttp.dll");
    DWORD length = 0;
    if (module != nullptr)
        length = FormatMessageW(flags | FORMAT_MESSAGE_FROM_HMODULE, module, code, 0,
                                reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length == 0)
        length = FormatMessageW(flags | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0,
                                reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = "WinHTTP error";
    if (length != 0 && message != nullptr) text = wide_to_utf8(std::wstring_view(message, length));
    if (message != nullptr) LocalFree(message);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

Error last_error() { return fail(winhttp_error_text(GetLastError())); }

class WinHttpClient final : public HttpClient {
public:
    WinHttpClient(UniqueInternet session, std::chrono::milliseconds timeout)
        : session_(std::move(session)), timeout_(timeout) {}

    Result<unsigned> post_json(const std::string& url, const std::string& authorization,
                               const std::string& body) override {
        if (auto valid = check_header_value("authorization", authorization); !valid) return std::move(valid).take_error();
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + timeout_;
        // WinHTTP bounds each phase separately; giving each phase only what
        // is left of the whole budget keeps the request as a whole bounded.
        auto remaining_ms = [&]() -> int {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            return static_cast<int>(std::clamp<long long>(left, 1, 0x7fffffff));
        };

        std::wstring wide_url = utf8_to_wide(url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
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

        UniqueInternet connection(WinHttpConnect(session_.get(), host.c_str(), parts.nPort, 0));
        if (!connection) return last_error();
        DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
        UniqueInternet request(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                                  WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
        if (!request) return last_error();
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy))
            return last_error();
        int budget = remaining_ms();
        if (!WinHttpSetTimeouts(request.get(), budget, budget, budget, budget)) return last_error();

        std::wstring headers = utf8_to_wide("authorization: " + authorization + "\r\ncontent-type: application/json");
        if (!WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                                static_cast<DWORD>(body.size()), 0))
            return last_error();
        int left = remaining_ms();
        WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left);
        if (!WinHttpReceiveResponse(request.get(), nullptr)) return last_error();

        DWORD status = 0;
        DWORD size = sizeof status;
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            return last_error();
        return static_cast<unsigned>(status);
    }

private:
    UniqueInternet session_;
    std::chrono::milliseconds timeout_;
};

}  // namespace

Result<std::unique_ptr<HttpClient>> HttpClient::create(std::chrono::milliseconds timeout) {
    UniqueInternet session(WinHttpOpen(L"quenro", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return last_error();
    return std::unique_ptr<HttpClient>(std::make_unique<WinHttpClient>(std::move(session), timeout));
}

}  // namespace quenro::platform
