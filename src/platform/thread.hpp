#pragma once
// Threads whose stack size and name we choose. std::thread offers neither, and
// the context build needs a large stack while debuggers should see who is who.

#include <cstddef>
#include <functional>
#include <string>

#include "common/result.hpp"

namespace quenro::platform {

// Names the calling thread (the OS may keep only the first 15 bytes).
void set_current_thread_name(const std::string& name);

// Names the process's main thread, where the system keeps a thread's name
// apart from the process's (windows). On linux the main thread's name is the
// process's name in ps, top and pkill, so there it stays the program's own.
void name_main_thread(const std::string& name);

// Runs `body` on a new thread with a stack of `stack_bytes` named `name`, and
// waits for it to end. Fails only when the thread cannot be created; the
// error is the system's text. `body` must not let an exception escape.
Result<void> run_on_new_thread(const std::string& name, std::size_t stack_bytes, std::function<void()> body);

}  // namespace quenro::platform
