#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {

QtScheduler::~QtScheduler() {
    for (auto& [token, timer] : timers_) delete timer;
}

Scheduler::Token QtScheduler::post(Task task) { return postAfter(std::chrono::milliseconds(0), std::move(task)); }

Scheduler::Token QtScheduler::postAfter(std::chrono::milliseconds delay, Task task) {
    const Token token = nextToken_++;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this, token, task = std::move(task)] {
        const auto found = timers_.find(token);
        if (found == timers_.end()) return;
        found->second->deleteLater();
        timers_.erase(found);
        task();
    });
    timers_.emplace(token, timer);
    timer->start(delay);
    return token;
}

void QtScheduler::cancel(Token token) {
    const auto found = timers_.find(token);
    if (found == timers_.end()) return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

}  // namespace kelvo
