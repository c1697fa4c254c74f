#pragma once

#include <chrono>
#include <map>
#include <utility>

#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// A scheduler for tests: nothing runs until the test moves its clock.
class ManualScheduler : public Scheduler {
public:
    Token post(Task task) override { return postAfter(std::chrono::milliseconds(0), std::move(task)); }
    Token postAfter(std::chrono::milliseconds delay, Task task) override;
    void cancel(Token token) override;
    // Does the work at once, so runs stay in the test's order; `then` is posted as usual.
    std::shared_future<void> postInBackground(Task work, Task then) override;

    // Moves the clock forward and runs every task that falls due on the way, in order of due time,
    // tasks posted meanwhile included.
    void advance(std::chrono::milliseconds duration);
    // Runs what is due now.
    void runDue() { advance(std::chrono::milliseconds(0)); }
    std::chrono::milliseconds now() const { return now_; }
    std::size_t pendingCount() const { return tasks_.size(); }

private:
    // Keyed by (due time, token): equal due times run in the order they were posted.
    std::map<std::pair<std::chrono::milliseconds, Token>, Task> tasks_;
    std::chrono::milliseconds now_{0};
    Token nextToken_ = 1;
};

}  // namespace kelvo
