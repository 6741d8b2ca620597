#pragma once
// WebKit and GTK may only be touched on the main thread, while answers and
// progress messages come from any thread. This is the one way across.

#include <functional>

namespace quenro::shell::gtk {

// Called once by the shell on the thread that runs the event loop.
void remember_main_thread();

bool on_main_thread();

// Runs `work` now when already on the main thread, else queues it on the
// main loop (it runs even when the loop is busy with other sources).
void run_on_main_thread(std::function<void()> work);

}  // namespace quenro::shell::gtk
