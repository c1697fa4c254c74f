/*
 * Shows a look as icon and tooltip in Qt's system tray, and reports a plain click with the cursor
 * position, since Qt's activation signal carries none.
 */
#include "KelvoPlatform/Tray/QtTrayStatusItem.hpp"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kelvo {

QtTrayStatusItem::QtTrayStatusItem(QObject* parent) : StatusItem(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) emit activated(QCursor::pos());
    });
}

bool QtTrayStatusItem::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

QString QtTrayStatusItem::toolTip(const StatusItemLook& look) {
    // A tooltip that already starts with the title is left alone: "12:30" and "12:30 Call" give
    // "12:30 Call", not two lines.
    if (look.title.isEmpty() || look.toolTip.startsWith(look.title)) return look.toolTip;
    return look.title + QLatin1Char('\n') + look.toolTip;
}

void QtTrayStatusItem::setLook(const StatusItemLook& look) {
    if (look == look_) return;
    look_ = look;
    const QImage& image = look.image.isNull() ? look.fallbackIcon : look.image;
    icon_->setIcon(QIcon(QPixmap::fromImage(image)));
    icon_->setToolTip(toolTip(look));
    // Shown after the icon is set, as Qt warns about a visible tray item without one.
    if (!icon_->isVisible()) icon_->show();
}

}  // namespace kelvo
