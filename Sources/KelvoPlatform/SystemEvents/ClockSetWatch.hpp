#pragma once

#include <memory>

#include <QObject>
#include <QSocketNotifier>

namespace kelvo {

// Notices that the wall clock was set: a timer on CLOCK_REALTIME, armed far ahead with
// cancel-on-set, is cancelled by the kernel whenever the clock jumps. Without timerfd nothing is
// watched.
class ClockSetWatch : public QObject {
    Q_OBJECT

public:
    explicit ClockSetWatch(QObject* parent = nullptr);
    ~ClockSetWatch() override;

    bool isArmed() const { return armed_; }

signals:
    void changed();

private:
    void arm();
    void readTimer();

    int descriptor_ = -1;
    bool armed_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kelvo
