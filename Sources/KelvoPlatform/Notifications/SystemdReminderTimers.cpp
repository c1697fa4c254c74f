/*
 * Turns schedule and cancel calls into systemd-run and systemctl commands and works through them
 * one by one. The first command of a burst makes enqueue ask the bus about the manager; the answer
 * reaches managerAnswered, which drops the queue or lets runNext start it, and each ended process
 * calls runNext again until settled is emitted. A pending question or a running process marks the
 * queue as busy, so later commands simply join it. finishQueued takes over the same state and
 * completes it with blocking waits.
 */
#include "KelvoPlatform/Notifications/SystemdReminderTimers.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QProcess>
#include <QTimer>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Digest.hpp"

namespace kelvo {
namespace {

// Limits each wait separately: with three commands queued at quit, the waits can add up to about
// 30 seconds.
constexpr int processTimeoutMilliseconds = 10000;

// NameHasOwner reports on the name without starting the service behind it. Both the asynchronous
// and the blocking path send this message.
QDBusMessage askWhetherManagerRuns() {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.freedesktop.systemd1");
    return call;
}

}  // namespace

SystemdReminderTimers::SystemdReminderTimers(QDBusConnection bus, QString program, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), program_(std::move(program)) {
    // The units must exist once the application is gone: they are what shows reminders then.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &SystemdReminderTimers::finishQueued);
    }
}

SystemdReminderTimers::~SystemdReminderTimers() { finishQueued(); }

// Hashing gives a valid unit name whatever characters the identifier holds, and the same
// identifier leads cancel to the unit schedule made.
std::string SystemdReminderTimers::unitName(const std::string& identifier) {
    return "kelvo-reminder-" + sha256Hex(identifier).substr(0, 16);
}

std::string SystemdReminderTimers::calendarSpec(Date fireDate) {
    // Rounds down to a whole second, also before the reference date: 10.9 becomes 10 and -0.5
    // becomes -1.
    const Date whole(std::floor(fireDate.timeIntervalSinceReferenceDate()));
    const DateComponents at = Calendar(CalendarIdentifier::gregorian, TimeZone::utc()).components(whole);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", at.year.value_or(0), at.month.value_or(0),
                  at.day.value_or(0), at.hour.value_or(0), at.minute.value_or(0), at.second.value_or(0));
    return text;
}

void SystemdReminderTimers::schedule(const std::string& identifier, Date fireDate) {
    // AccuracySec narrows systemd's default one-minute window. With --collect a failed unit is
    // unloaded too, so its name can be used again.
    enqueue({QStringLiteral("systemd-run"),
             {QStringLiteral("--user"), QStringLiteral("--unit=%1").arg(QString::fromStdString(unitName(identifier))),
              QStringLiteral("--on-calendar=%1").arg(QString::fromStdString(calendarSpec(fireDate))),
              QStringLiteral("--timer-property=AccuracySec=1s"), QStringLiteral("--collect"), program_,
              QStringLiteral("--deliver-reminder"), QString::fromStdString(identifier)}});
}

void SystemdReminderTimers::cancel(const std::string& identifier) {
    const QString unit = QString::fromStdString(unitName(identifier));
    // Stops the service as well as the timer, so a delivery already under way ends too. The exit
    // code is not looked at.
    enqueue({QStringLiteral("systemctl"),
             {QStringLiteral("--user"), QStringLiteral("stop"), unit + QStringLiteral(".timer"),
              unit + QStringLiteral(".service")}});
}

bool SystemdReminderTimers::idle() const { return !asking_ && !running_ && queue_.empty(); }

void SystemdReminderTimers::enqueue(Command command) {
    // Must be read before the push, since a non-empty queue already counts as not idle.
    const bool draining = !idle();
    queue_.push_back(std::move(command));
    if (draining) return;
    if (!bus_.isConnected()) {
        queue_.clear();
        // Queued, so settled arrives after the caller has returned, as it does when the bus is
        // asked.
        QMetaObject::invokeMethod(this, &SystemdReminderTimers::settled, Qt::QueuedConnection);
        return;
    }
    asking_ = new QDBusPendingCallWatcher(bus_.asyncCall(askWhetherManagerRuns()), this);
    connect(asking_, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
        const QDBusPendingReply<bool> reply = *watcher;
        watcher->deleteLater();
        // Cleared before the answer is handled, so that idle() is true when settled is emitted for
        // a dropped queue. An error reply counts as no manager.
        asking_ = nullptr;
        managerAnswered(reply.isValid() && reply.value());
    });
}

void SystemdReminderTimers::managerAnswered(bool present) {
    if (!present) queue_.clear();
    runNext();
}

void SystemdReminderTimers::runNext() {
    if (queue_.empty()) {
        emit settled();
        return;
    }
    QProcess* process = start(queue_.front());
    // Popped after the start, because start() reads the command by reference.
    queue_.pop_front();
    running_ = process;
    const auto done = [this, process] {
        // Lets one process advance the queue once: a further signal from it finds running_
        // changed.
        if (running_ != process) return;
        process->deleteLater();
        running_ = nullptr;
        runNext();
    };
    connect(process, &QProcess::finished, this, done);
    // A program that could not start emits no finished signal. After a crash finished still
    // follows, so other errors are left to it.
    connect(process, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) done();
    });
    // The kill leads to finished, which moves the queue on. With the process as context, the timer
    // is dropped once the process is deleted.
    QTimer::singleShot(processTimeoutMilliseconds, process, [process] { process->kill(); });
}

QProcess* SystemdReminderTimers::start(const Command& command) {
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(command.program, command.arguments);
    return process;
}

void SystemdReminderTimers::finishQueued() {
    if (idle()) return;
    if (asking_) {
        // Deleting the watcher keeps its late answer from starting the queue a second time; the
        // question is then asked again, blocking.
        delete std::exchange(asking_, nullptr);
        const QDBusReply<bool> present = bus_.call(askWhetherManagerRuns(), QDBus::Block, processTimeoutMilliseconds);
        if (!present.isValid() || !present.value()) queue_.clear();
    }
    if (running_) {
        std::unique_ptr<QProcess> process(std::exchange(running_, nullptr));
        // Disconnected before the wait, or its finished signal would call runNext and start a
        // command beside the loop below.
        process->disconnect(this);
        process->waitForFinished(processTimeoutMilliseconds);
    }
    for (; !queue_.empty(); queue_.pop_front()) {
        const std::unique_ptr<QProcess> process(start(queue_.front()));
        process->waitForFinished(processTimeoutMilliseconds);
    }
    emit settled();
}

}  // namespace kelvo
