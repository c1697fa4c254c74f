#pragma once

#include <deque>
#include <functional>

#include <QObject>

namespace kelvo {

// Work run one step per turn of the event loop, so that input and painting are handled between
// steps.
class StartupSteps : public QObject {
    Q_OBJECT

public:
    explicit StartupSteps(QObject* parent = nullptr) : QObject(parent) {}

    void add(std::function<void()> step);
    // A step that returns true has more to do and runs again on the next turn.
    void addRepeating(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    // Runs the first step on the next turn; `finished` follows the last.
    void start();
    // Drops the steps not yet run; `finished` does not follow.
    void stop();

signals:
    void finished();

private:
    void runNext();
    void scheduleNext();

    std::deque<std::function<bool()>> steps_;
    bool stopped_ = false;
};

}  // namespace kelvo
