#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace kelvo {

// Notices the machine waking from sleep: logind's PrepareForSleep(false) on the given bus (the
// system bus in the application). A signal counts only when the current owner of
// org.freedesktop.login1 sent it; any other program on the bus may send one of that name. Without
// a bus nothing is watched.
class SleepWatch : public QObject {
    Q_OBJECT

public:
    explicit SleepWatch(QDBusConnection bus, QObject* parent = nullptr);

signals:
    void didWake();

private slots:
    void prepareForSleep(const QDBusMessage& message);

private:
    QDBusConnection bus_;
};

}  // namespace kelvo
