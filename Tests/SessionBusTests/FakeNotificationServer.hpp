/*
 * Stands in for the desktop's notification service on the session bus, so a test can see what a
 * client sends and answer it. Calls from the bus run in slots on a worker thread, which record
 * them under a mutex, while the test reads copies of the records from its own thread. Signals go
 * the other way, sent by the test through the fake's connection. The helpers at the end turn the
 * test's event loop while it waits, so that timers and D-Bus replies in that thread are handled.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace kelvo::testing {

// What the fake server was asked to show.
struct ShownNotification {
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// The server's object; it answers on a thread of its own. Held, it keeps the answer to Notify back
// (at most four seconds) until let go.
class NotificationServerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationServerObject(bool takesMarkup) : takesMarkup_(takesMarkup) {}

    // Returns a copy made under the lock, so the test can walk it while the worker thread appends.
    std::vector<ShownNotification> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<quint32> closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    std::size_t answered() const {
        std::lock_guard lock(mutex_);
        return answered_;
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // mutex still held here.
        released_.notify_all();
    }

public slots:
    QStringList GetCapabilities() {
        QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
        if (takesMarkup_) capabilities << QStringLiteral("body-markup");
        return capabilities;
    }
    quint32 Notify(const QString& appName, quint32 replacesID, const QString& icon, const QString& summary,
                   const QString& body, const QStringList& actions, const QVariantMap& hints, qint32 timeout) {
        (void)replacesID;
        (void)timeout;
        // The call is recorded before the wait, so a held server already reports it through
        // shown() while answered() lags behind. The wait gives up the mutex, which is what lets
        // the test read the records and call letGo() meanwhile.
        std::unique_lock lock(mutex_);
        shown_.push_back({appName, icon, summary, body, actions, hints});
        // Ids count up from the records: the first notification gets 100 + 1 = 101, the second
        // 102. Tests rely on 101 for the first one.
        const auto id = static_cast<quint32>(100 + shown_.size());
        released_.wait_for(lock, std::chrono::seconds(4), [this] { return !held_; });
        ++answered_;
        return id;
    }
    void CloseNotification(quint32 id) {
        std::lock_guard lock(mutex_);
        closed_.push_back(id);
    }

private:
    bool takesMarkup_;
    // Guards everything below it except the condition variable; takesMarkup_ is set once in the
    // constructor and read without it.
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::size_t answered_ = 0;
    std::vector<ShownNotification> shown_;
    std::vector<quint32> closed_;
};

// A desktop notification server on a connection of its own, owning org.freedesktop.Notifications.
class FakeNotificationServer {
public:
    FakeNotificationServer(const QString& connectionName, bool takesMarkup)
        : name_(connectionName), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
          object_(new NotificationServerObject(takesMarkup)) {
        thread_.start();
        // Moved before it is registered, so the first call already runs on the worker thread and a
        // held Notify does not block the test's thread.
        object_->moveToThread(&thread_);
        bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), object_, QDBusConnection::ExportAllSlots);
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationServer() {
        // Letting go comes first, or a waiting Notify could keep thread_.wait() for up to four
        // seconds. The object is deleted last, when its thread has ended and no slot can still be
        // using it.
        object_->letGo();
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
        delete object_;
    }
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

    // False when the name could not be taken, for instance because another connection already owns
    // it.
    bool registered() const { return registered_; }
    std::vector<ShownNotification> shown() const { return object_->shown(); }
    std::vector<quint32> closed() const { return object_->closed(); }
    std::size_t answered() const { return object_->answered(); }
    void hold() { object_->hold(); }
    void letGo() { object_->letGo(); }

    void sendActionInvoked(quint32 id, const QString& action) { sendSignal(bus_, "ActionInvoked", {id, action}); }
    void sendClosed(quint32 id) { sendSignal(bus_, "NotificationClosed", {id, quint32(2)}); }

    // The server's signal from any connection, the server's own or an impostor's.
    static void sendSignal(QDBusConnection& bus, const char* name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QString::fromLatin1(name));
        signal.setArguments(arguments);
        bus.send(signal);
    }

private:
    QString name_;
    QDBusConnection bus_;
    QThread thread_;
    // Has no parent, since Qt refuses to move a child object to another thread; the destructor
    // deletes it.
    NotificationServerObject* object_;
    bool registered_ = false;
};

// Runs the event loop until `done` holds or the time is up; whether it holds.
template <typename Predicate>
bool processEventsUntil(Predicate done, int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The predicate is tested before the clock, so a condition that came true in the last round
    // still counts, and one that holds from the start returns at once.
    while (!done()) {
        if (elapsed.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The predicate never holds, so the loop runs its full time; tests use it to give something
// unwanted the chance to happen.
inline void processEventsFor(int milliseconds) {
    processEventsUntil([] { return false; }, milliseconds);
}

}  // namespace kelvo::testing
