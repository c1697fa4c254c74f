/*
 * Forwards the signals of three independent watchers, for zone file, clock and sleep, as the
 * signals of the common base, so listeners need just one object.
 */
#include "KelvoPlatform/SystemEvents/LinuxSystemEvents.hpp"

namespace kelvo {

LinuxSystemEvents::LinuxSystemEvents(QString localTimePath, QDBusConnection bus, QObject* parent)
    : SystemEvents(parent), localTime_(std::move(localTimePath), this), clock_(this), sleep_(std::move(bus), this) {
    connect(&localTime_, &LocalTimeWatch::changed, this, &SystemEvents::timeZoneChanged);
    connect(&clock_, &ClockSetWatch::changed, this, &SystemEvents::clockChanged);
    connect(&sleep_, &SleepWatch::didWake, this, &SystemEvents::didWake);
}

LinuxSystemEvents& LinuxSystemEvents::standard() {
    // Not deleted, so no static destructor touches Qt objects after the application object is
    // gone.
    static LinuxSystemEvents* const events =
        new LinuxSystemEvents(QStringLiteral("/etc/localtime"), QDBusConnection::systemBus());
    return *events;
}

}  // namespace kelvo
