#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace kelvo {

// Whether the desktop has a place for a tray item now: a StatusNotifierWatcher on the session bus,
// or else a tray of the older kind. Learned without waiting on the bus, and followed as panels come
// and go.
class TrayHost : public QObject {
    Q_OBJECT

public:
    // How often a desktop without a watcher is looked at again for the older tray, which tells
    // nobody when it goes.
    static constexpr int olderTrayLookMilliseconds = 3000;

    // `olderTray` tells whether the older kind of tray is there.
    TrayHost(QDBusConnection bus, std::function<bool()> olderTray, QObject* parent = nullptr);

    // On the session bus and Qt's system tray.
    static TrayHost* application(QObject* parent = nullptr);

    // None until the bus has answered.
    std::optional<bool> present() const { return present_; }

signals:
    // `present()` turned to another value (or became known).
    void changed();

private:
    void watcherOwned(bool owned);
    void update();

    QDBusConnection bus_;
    std::function<bool()> olderTray_;
    std::optional<bool> watcherOwned_;
    // An owner change seen before the first answer makes that answer stale.
    bool ownerChangeSeen_ = false;
    std::optional<bool> present_;
    QTimer olderTrayLook_;
};

}  // namespace kelvo
