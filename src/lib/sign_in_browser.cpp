#include "lib/sign_in_browser.hpp"

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "common/os_error.hpp"
#include "common/utf8.hpp"
#else
#include "shell/plugins/detached_launch.hpp"
#endif

namespace quenro {

#ifdef _WIN32

namespace {

// The shell's open verb may hand the address to COM-based handlers, which
// want the calling thread in an apartment for the duration.
class ComApartment {
public:
    ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialized_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

}  // namespace

Result<void> open_in_default_browser(const std::string& address) {
    ComApartment apartment;
    const std::wstring wide = utf8_to_wide(address);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return fail(last_os_error_text());
    return {};
}

#else

Result<void> open_in_default_browser(const std::string& address) { return shell::launch_detached("xdg-open", {address}); }

#endif

}  // namespace quenro
