/*
 * Translates between the bus and the tray item. Properties are answered from constants or from the
 * item at the moment of reading, with nothing cached here. Activation calls from a host are handed
 * to the item, and the item's own signals, connected in its constructor, leave through the signals
 * declared here.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

#include "KelvoPlatform/Tray/StatusNotifierItem.hpp"

namespace kelvo {

// The org.kde.StatusNotifierItem interface as hosts read it.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(QList<kelvo::StatusNotifierPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(kelvo::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ emptyText)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("kelvo"); }
    QString title() const { return QStringLiteral("Kelvo"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // Shared by several properties; with IconName empty, the picture has to come from IconPixmap.
    QString emptyText() const { return {}; }
    StatusNotifierPixmaps iconPixmap() const { return item_->iconPixmap(); }
    StatusNotifierToolTip toolTip() const { return item_->toolTip(); }
    bool itemIsMenu() const { return false; }
    // D-Bus does not allow an empty object path, so even an item without a menu must name one.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    QString label() const { return item_->look().title; }

public slots:
    void Activate(int x, int y) { item_->activate(x, y); }
    // Takes the same way as Activate, so listeners to activated cannot tell the two apart.
    void SecondaryActivate(int x, int y) { item_->activate(x, y); }
    // Accepted without effect, so a calling host gets a normal reply instead of an unknown-method
    // error.
    void ContextMenu(int, int) {}
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    // Also the parent, which deletes this adaptor; not owned here.
    StatusNotifierItem* item_;
};

}  // namespace kelvo
