#pragma once

#include <QObject>

namespace kelvo {

// The computer's notices that the wall clock moved under the application: the system time zone
// changed, the clock was set, the machine woke from sleep. LinuxSystemEvents watches the real
// ones; a plain SystemEvents is the fake for tests, which emit its signals themselves.
class SystemEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void timeZoneChanged();
    void clockChanged();
    void didWake();
};

}  // namespace kelvo
