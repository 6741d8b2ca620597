#include "platform/thread.hpp"

#include <pthread.h>

#include <memory>

#include "common/os_error.hpp"

namespace quenro::platform {

namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* thread_entry(void* raw) {
    auto* start = static_cast<ThreadStart*>(raw);
    set_current_thread_name(start->name);
    start->body();
    return nullptr;
}

// Owns the attribute object so every path destroys it.
class ThreadAttributes {
public:
    ThreadAttributes() : status_(pthread_attr_init(&attr_)) {}
    ~ThreadAttributes() {
        if (status_ == 0) pthread_attr_destroy(&attr_);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    int status() const { return status_; }
    pthread_attr_t* get() { return &attr_; }

private:
    pthread_attr_t attr_;
    int status_;
};

}  // namespace

void set_current_thread_name(const std::string& name) {
    // Linux refuses names longer than 15 bytes outright, so cut rather than lose it.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void name_main_thread(const std::string&) {}

Result<void> run_on_new_thread(const std::string& name, std::size_t stack_bytes, std::function<void()> body) {
    ThreadAttributes attributes;
    if (attributes.status() != 0) return fail(os_error_text(attributes.status()));
    if (int status = pthread_attr_setstacksize(attributes.get(), stack_bytes); status != 0)
        return fail(os_error_text(status));

    ThreadStart start{name, std::move(body)};
    pthread_t thread;
    if (int status = pthread_create(&thread, attributes.get(), thread_entry, &start); status != 0)
        return fail(os_error_text(status));
    // `start` lives on this frame, so the join must happen before we leave it.
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace quenro::platform
