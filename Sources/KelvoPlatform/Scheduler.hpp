#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>

namespace kelvo {

// Work for a later turn of the main thread: services take their waits and intervals from here, so
// tests can run them on a clock of their own.
class Scheduler {
public:
    using Token = std::uint64_t;
    using Task = std::function<void()>;

    virtual ~Scheduler() = default;

    // Runs the task on the next turn.
    virtual Token post(Task task) = 0;
    virtual Token postAfter(std::chrono::milliseconds delay, Task task) = 0;
    // A task that has run or was cancelled is ignored.
    virtual void cancel(Token token) = 0;
    // Runs `work` off the main thread, then `then` on a later turn of it. The future is ready once
    // the work ended, so an owner can wait for it before the state the work reads goes away.
    virtual std::shared_future<void> postInBackground(Task work, Task then) = 0;
};

}  // namespace kelvo
