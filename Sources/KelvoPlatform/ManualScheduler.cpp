/*
 * Keeps tasks in a map ordered by due time and runs them on the caller's thread as advance moves a
 * simulated clock.
 */
#include "KelvoPlatform/ManualScheduler.hpp"

#include <algorithm>

namespace kelvo {

Scheduler::Token ManualScheduler::postAfter(std::chrono::milliseconds delay, Task task) {
    const Token token = nextToken_++;
    tasks_.emplace(std::make_pair(now_ + std::max(delay, std::chrono::milliseconds(0)), token), std::move(task));
    return token;
}

void ManualScheduler::cancel(Token token) {
    std::erase_if(tasks_, [token](const auto& entry) { return entry.first.second == token; });
}

std::shared_future<void> ManualScheduler::postInBackground(Task work, Task then) {
    work();
    post(std::move(then));
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
}

void ManualScheduler::advance(std::chrono::milliseconds duration) {
    const auto end = now_ + duration;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
        auto first = tasks_.begin();
        // With the clock at 0, advance(100) runs a task due at 40 with now_ at 40, so one it posts
        // with a delay of 50 falls due at 90 and still runs.
        now_ = first->first.first;
        Task task = std::move(first->second);
        // Erased before the call, since the task may post or cancel and so change the map.
        tasks_.erase(first);
        task();
    }
    now_ = end;
}

}  // namespace kelvo
