#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace quenro::shell::gtk {

namespace {

std::atomic<std::thread::id> main_thread_id;

gboolean run_queued(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_queued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void remember_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void run_on_main_thread(std::function<void()> work) {
    if (on_main_thread()) {
        work();
        return;
    }
    // g_main_context_invoke could run the work right here on a worker when it
    // happens to acquire the context between iterations; an idle never does.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)), delete_queued);
}

}  // namespace quenro::shell::gtk
