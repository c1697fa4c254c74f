#pragma once

#include <deque>
#include <string>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include "KelvoPlatform/Notifications/ReminderTimers.hpp"

class QDBusPendingCallWatcher;
class QProcess;

namespace kelvo {

// Transient timers of the systemd user manager that start `program --deliver-reminder <id>`.
// Does nothing where no user manager answers on the bus. Programs run with an argument list,
// never through a shell.
//
// Nothing waits: each change joins a queue run one process at a time in the background, in the
// order asked (a unit's stop ends before its new start), and a burst is looked at by one question
// to the bus. What is still queued when the application quits is finished then.
class SystemdReminderTimers : public QObject, public ReminderTimers {
    Q_OBJECT

public:
    SystemdReminderTimers(QDBusConnection bus, QString program, QObject* parent = nullptr);
    ~SystemdReminderTimers() override;

    // "kelvo-reminder-" and the first 16 hex digits of the identifier's SHA-256.
    static std::string unitName(const std::string& identifier);
    // "2026-03-08 01:30:00 UTC".
    static std::string calendarSpec(Date fireDate);

    void schedule(const std::string& identifier, Date fireDate) override;
    void cancel(const std::string& identifier) override;

    // No change waits or runs.
    bool idle() const;
    // Runs what is queued to the end, waiting for each process.
    void finishQueued();

signals:
    // The queue ran empty.
    void settled();

private:
    struct Command {
        QString program;
        QStringList arguments;
    };

    void enqueue(Command command);
    void managerAnswered(bool present);
    void runNext();
    QProcess* start(const Command& command);

    QDBusConnection bus_;
    QString program_;
    std::deque<Command> queue_;
    // The question whether a user manager runs, asked once per burst.
    QDBusPendingCallWatcher* asking_ = nullptr;
    QProcess* running_ = nullptr;
};

}  // namespace kelvo
