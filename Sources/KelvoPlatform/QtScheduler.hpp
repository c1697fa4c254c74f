#pragma once

#include <map>
#include <memory>

#include <QObject>
#include <QTimer>

#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// The scheduler of the running application: single-shot timers on the thread the object lives on
// (the main thread). A wait of a grid step or more ends on the wake grid (up to a step later).
class QtScheduler : public Scheduler {
public:
    QtScheduler() = default;
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    Token post(Task task) override;
    Token postAfter(std::chrono::milliseconds delay, Task task) override;
    void cancel(Token token) override;
    // The work runs in Qt's global thread pool.
    std::shared_future<void> postInBackground(Task work, Task then) override;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<Token, QTimer*> timers_;
    Token nextToken_ = 1;
};

}  // namespace kelvo
