#pragma once
// One thread that runs jobs one at a time, in the order they were posted. The
// page's synchronous commands run here rather than on the window's thread, so
// the window keeps painting while a command works, and a later command still
// starts only after the one before it has answered.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quenro {

class CommandQueue {
public:
    CommandQueue();
    // Lets the running job finish, drops the ones still waiting, joins the thread.
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    void post(std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace quenro
