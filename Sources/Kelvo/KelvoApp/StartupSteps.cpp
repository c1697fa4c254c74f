/*
 * Works through a queue by posting one call to itself per step, so the event loop gets its turn in
 * between. With an empty queue start() posts nothing, and finished is not raised.
 */
#include "Kelvo/KelvoApp/StartupSteps.hpp"

namespace kelvo {

void StartupSteps::add(std::function<void()> step) {
    addRepeating([step = std::move(step)] {
        step();
        return false;
    });
}

void StartupSteps::start() {
    stopped_ = false;
    scheduleNext();
}

void StartupSteps::stop() {
    stopped_ = true;
    steps_.clear();
}

void StartupSteps::scheduleNext() {
    if (!stopped_ && !steps_.empty()) QMetaObject::invokeMethod(this, &StartupSteps::runNext, Qt::QueuedConnection);
}

void StartupSteps::runNext() {
    if (stopped_ || steps_.empty()) return;
    // Taken off the queue before it runs, so a step may itself add steps or call stop().
    std::function<bool()> step = std::move(steps_.front());
    steps_.pop_front();
    bool more = false;
    try {
        more = step();
    } catch (...) {
        // The failed step is dropped; the others still run, on later turns.
        if (steps_.empty()) emit finished();
        else scheduleNext();
        throw;
    }
    if (stopped_) return;
    // Back to the front, so a repeating step completes before the next one begins.
    if (more) steps_.push_front(std::move(step));
    if (steps_.empty()) emit finished();
    else scheduleNext();
}

}  // namespace kelvo
