#pragma once

#include <memory>

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

namespace kelvo {

// What the tray item shows. Images are final: Linux hosts do not tint, so a template image arrives
// already tinted for the panel.
struct StatusItemLook {
    // Null for none.
    QImage image;
    // For hosts that show nothing without an icon, when `image` is null.
    QImage fallbackIcon;
    QString title;
    QString toolTip;
    QString accessibleLabel;

    bool operator==(const StatusItemLook&) const = default;
};

// Kelvo's item in the desktop panel. An unavailable item (no tray on this desktop, or the panel
// went away) takes every look and never activates.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void setLook(const StatusItemLook& look) = 0;

    // A StatusNotifierItem when the session bus has a watcher, else the Qt tray icon when the desktop
    // has a tray, else an unavailable item.
    static std::unique_ptr<StatusItem> make(QObject* parent = nullptr);

signals:
    // Where the user clicked, in global coordinates; a null point when the host did not say.
    void activated(QPoint at);
};

}  // namespace kelvo
