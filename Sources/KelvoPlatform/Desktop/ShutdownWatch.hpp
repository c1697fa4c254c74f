#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace kelvo {

// Notices the computer going down: logind's PrepareForShutdown(true) on the given bus (the system
// bus in the application). Only the current owner of org.freedesktop.login1 counts; anyone on the
// bus may send a signal of that name.
class ShutdownWatch : public QObject {
    Q_OBJECT

public:
    explicit ShutdownWatch(QDBusConnection bus, QObject* parent = nullptr);

signals:
    void shuttingDown();

private slots:
    void prepareForShutdown(const QDBusMessage& message);

private:
    QDBusConnection bus_;
};

}  // namespace kelvo
