/*
 * Keeps one single-shot timer per pending task in a map keyed by token, and removes the entry when
 * the task fires or is cancelled. Background work goes through the thread pool and comes back as a
 * queued call on the application's thread, where the shared alive flag tells whether the scheduler
 * still exists.
 */
#include "KelvoPlatform/QtScheduler.hpp"

#include <QCoreApplication>
#include <QThreadPool>

#include "KelvoPlatform/WakeGrid.hpp"

namespace kelvo {

QtScheduler::~QtScheduler() {
    *alive_ = false;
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
        // Deferred because this lambda, and the task it holds, belong to the timer. The entry goes
        // before the task runs, so a task cancelling its own token does nothing.
        found->second->deleteLater();
        timers_.erase(found);
        task();
    });
    timers_.emplace(token, timer);
    timer->start(WakeGrid::alignedWait(delay));
    return token;
}

std::shared_future<void> QtScheduler::postInBackground(Task work, Task then) {
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    QThreadPool::globalInstance()->start([work = std::move(work), then = std::move(then), done,
                                          alive = std::weak_ptr<bool>(alive_)]() mutable {
        try {
            work();
        } catch (...) {
            // The work reports its own failures; nothing may escape into the pool.
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [then = std::move(then), alive] {
                // Skipped once the scheduler is destroyed, since the work may outlast it.
                if (const auto living = alive.lock(); living && *living) then();
            },
            Qt::QueuedConnection);
        // Set after `then` is queued, so waiting on the future does not mean `then` has run.
        done->set_value();
    });
    return future;
}

void QtScheduler::cancel(Token token) {
    const auto found = timers_.find(token);
    if (found == timers_.end()) return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

}  // namespace kelvo
