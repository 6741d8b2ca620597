#include "platform/thread.hpp"

#include <windows.h>

#include "common/os_error.hpp"
#include "common/utf8.hpp"

namespace quenro::platform {

namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

DWORD WINAPI thread_entry(LPVOID raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    set_current_thread_name(start->name);
    start->body();
    return 0;
}

class HandleOwner {
public:
    explicit HandleOwner(HANDLE handle) : handle_(handle) {}
    ~HandleOwner() {
        if (handle_) CloseHandle(handle_);
    }
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

void set_current_thread_name(const std::string& name) {
    // SetThreadDescription exists only from Windows 10 1607 on; older systems
    // (and some Wine versions) lack it, so look it up instead of linking it.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    auto set_description =
        reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set_description) set_description(GetCurrentThread(), utf8_to_wide(name).c_str());
}

void name_main_thread(const std::string& name) { set_current_thread_name(name); }

Result<void> run_on_new_thread(const std::string& name, std::size_t stack_bytes, std::function<void()> body) {
    ThreadStart start{name, std::move(body)};
    // A reservation, not a commit: the stack grows into it as on the main thread.
    HandleOwner thread(CreateThread(nullptr, stack_bytes, thread_entry, &start, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                    nullptr));
    if (!thread.get()) return fail(last_os_error_text());
    WaitForSingleObject(thread.get(), INFINITE);
    return {};
}

}  // namespace quenro::platform
