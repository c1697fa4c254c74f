#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QString>

#include "KelvoPlatform/Tray/StatusItem.hpp"

class QDBusServiceWatcher;

namespace kelvo {

// One image of a StatusNotifierItem: ARGB32, each pixel in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    bool operator==(const StatusNotifierPixmap&) const = default;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps iconPixmap;
    QString title;
    QString description;
};

// The tray item as an org.kde.StatusNotifierItem of our own on the session bus, registered with the
// panel's org.kde.StatusNotifierWatcher (and again whenever a watcher comes back). Hosts that show
// labels show the title beside the icon (XAyatanaLabel).
class StatusNotifierItem : public StatusItem {
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* objectPath = "/StatusNotifierItem";

    static bool watcherPresent(const QDBusConnection& bus);

    explicit StatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    bool isAvailable() const override { return registered_; }
    void setLook(const StatusItemLook& look) override;

    const QString& serviceName() const { return serviceName_; }
    const StatusItemLook& look() const { return look_; }

    // 16, 22 and 32 pixels high, for hosts to pick from.
    static StatusNotifierPixmaps pixmaps(const QImage& image);
    StatusNotifierPixmaps iconPixmap() const { return iconPixmap_; }
    StatusNotifierToolTip toolTip() const;

    // From the host's Activate(x, y).
    void activate(int x, int y);

signals:
    // The bus signals, sent by the adaptor.
    void newIcon();
    void newToolTip();
    void newLabel(const QString& label, const QString& guide);

private:
    void registerWithWatcher();

    QDBusConnection bus_;
    QString serviceName_;
    bool registered_ = false;
    QDBusServiceWatcher* watcherWatch_ = nullptr;
    StatusItemLook look_;
    StatusNotifierPixmaps iconPixmap_;
};

}  // namespace kelvo

Q_DECLARE_METATYPE(kelvo::StatusNotifierPixmap)
Q_DECLARE_METATYPE(kelvo::StatusNotifierToolTip)

class QDBusArgument;
QDBusArgument& operator<<(QDBusArgument& argument, const kelvo::StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, kelvo::StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const kelvo::StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, kelvo::StatusNotifierToolTip& toolTip);
