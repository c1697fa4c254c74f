#pragma once

#include <map>

#include <QObject>
#include <QTimer>

#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// The scheduler of the running application: single-shot timers on the thread the object lives on.
class QtScheduler : public Scheduler {
public:
    QtScheduler() = default;
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    Token post(Task task) override;
    Token postAfter(std::chrono::milliseconds delay, Task task) override;
    void cancel(Token token) override;

private:
    std::map<Token, QTimer*> timers_;
    Token nextToken_ = 1;
};

}  // namespace kelvo
