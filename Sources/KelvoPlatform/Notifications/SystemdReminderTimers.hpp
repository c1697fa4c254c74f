#pragma once

#include <string>

#include <QDBusConnection>
#include <QString>

#include "KelvoPlatform/Notifications/ReminderTimers.hpp"

namespace kelvo {

// Transient timers of the systemd user manager that start `program --deliver-reminder <id>`.
// Does nothing where no user manager answers on the bus. Programs run with an argument list,
// never through a shell.
class SystemdReminderTimers : public ReminderTimers {
public:
    SystemdReminderTimers(QDBusConnection bus, QString program);

    // "kelvo-reminder-" and the first 16 hex digits of the identifier's SHA-256.
    static std::string unitName(const std::string& identifier);
    // "2026-03-08 01:30:00 UTC".
    static std::string calendarSpec(Date fireDate);

    bool available() const;
    void schedule(const std::string& identifier, Date fireDate) override;
    void cancel(const std::string& identifier) override;

private:
    QDBusConnection bus_;
    QString program_;
};

}  // namespace kelvo
