#pragma once

#include <functional>

#include <QObject>

namespace kelvo {

// Runs its work once on a later turn of the event loop, however often it is asked for before then:
// work that follows a change then holds the window for a turn of its own, not on top of the change.
class NextTurnCall : public QObject {
public:
    explicit NextTurnCall(std::function<void()> work, QObject* parent = nullptr);

    void request();

private:
    std::function<void()> work_;
    bool posted_ = false;
};

}  // namespace kelvo
