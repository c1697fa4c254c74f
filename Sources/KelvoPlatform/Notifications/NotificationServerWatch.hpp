#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

namespace kelvo {

// Follows who owns the desktop's notification server's name on a bus, and whether the bus can
// start one, from answers and signals that come through the event loop: the thread that asks
// never waits on the bus.
class NotificationServerWatch : public QObject {
    Q_OBJECT

public:
    explicit NotificationServerWatch(QDBusConnection bus, QObject* parent = nullptr);

    // Whether the bus has answered the first questions (at once without a bus).
    bool known() const { return unanswered_ == 0; }
    // A server runs, or the bus can start one.
    bool available() const { return !owner_.isEmpty() || activatable_; }
    // Whether `sender`, a unique name on the bus, owns the server's name now.
    bool isOwner(const QString& sender) const { return !owner_.isEmpty() && sender == owner_; }

signals:
    // The first answers came, or the server's owner changed since.
    void changed();

private:
    void answered();

    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    QString owner_;
    bool activatable_ = false;
    int unanswered_ = 0;
};

}  // namespace kelvo
