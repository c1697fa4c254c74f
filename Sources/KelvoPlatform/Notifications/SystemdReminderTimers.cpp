#include "KelvoPlatform/Notifications/SystemdReminderTimers.hpp"

#include <cmath>
#include <cstdio>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Digest.hpp"

namespace kelvo {
namespace {

constexpr int processTimeoutMilliseconds = 10000;

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(processTimeoutMilliseconds);
}

}  // namespace

SystemdReminderTimers::SystemdReminderTimers(QDBusConnection bus, QString program)
    : bus_(std::move(bus)), program_(std::move(program)) {}

std::string SystemdReminderTimers::unitName(const std::string& identifier) {
    return "kelvo-reminder-" + sha256Hex(identifier).substr(0, 16);
}

std::string SystemdReminderTimers::calendarSpec(Date fireDate) {
    const Date whole(std::floor(fireDate.timeIntervalSinceReferenceDate()));
    const DateComponents at = Calendar(CalendarIdentifier::gregorian, TimeZone::utc()).components(whole);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", at.year.value_or(0), at.month.value_or(0),
                  at.day.value_or(0), at.hour.value_or(0), at.minute.value_or(0), at.second.value_or(0));
    return text;
}

bool SystemdReminderTimers::available() const {
    if (!bus_.isConnected() || !bus_.interface()) return false;
    const QDBusReply<bool> registered = bus_.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.systemd1"));
    return registered.isValid() && registered.value();
}

void SystemdReminderTimers::schedule(const std::string& identifier, Date fireDate) {
    if (!available()) return;
    run(QStringLiteral("systemd-run"),
        {QStringLiteral("--user"), QStringLiteral("--unit=%1").arg(QString::fromStdString(unitName(identifier))),
         QStringLiteral("--on-calendar=%1").arg(QString::fromStdString(calendarSpec(fireDate))),
         QStringLiteral("--timer-property=AccuracySec=1s"), QStringLiteral("--collect"), program_,
         QStringLiteral("--deliver-reminder"), QString::fromStdString(identifier)});
}

void SystemdReminderTimers::cancel(const std::string& identifier) {
    if (!available()) return;
    const QString unit = QString::fromStdString(unitName(identifier));
    run(QStringLiteral("systemctl"),
        {QStringLiteral("--user"), QStringLiteral("stop"), unit + QStringLiteral(".timer"), unit + QStringLiteral(".service")});
}

}  // namespace kelvo
