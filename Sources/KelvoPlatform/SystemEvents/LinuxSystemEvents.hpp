#pragma once

#include <QDBusConnection>
#include <QString>

#include "KelvoPlatform/SystemEvents/ClockSetWatch.hpp"
#include "KelvoPlatform/SystemEvents/LocalTimeWatch.hpp"
#include "KelvoPlatform/SystemEvents/SleepWatch.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"

namespace kelvo {

// The system events of a Linux computer: the zone file at `localTimePath`, the realtime clock,
// and logind on `bus`.
class LinuxSystemEvents : public SystemEvents {
    Q_OBJECT

public:
    LinuxSystemEvents(QString localTimePath, QDBusConnection bus, QObject* parent = nullptr);

    // The process's own: /etc/localtime and the system bus; made on first use, on the main thread.
    static LinuxSystemEvents& standard();

    bool watchesClock() const { return clock_.isArmed(); }

private:
    LocalTimeWatch localTime_;
    ClockSetWatch clock_;
    SleepWatch sleep_;
};

}  // namespace kelvo
