#pragma once

#include "KelvoPlatform/Tray/StatusItem.hpp"

class QSystemTrayIcon;

namespace kelvo {

// The tray item through Qt's system tray (the XEmbed tray of older panels): an icon and a tooltip.
// Such trays show no text, so the title leads the tooltip.
class QtTrayStatusItem : public StatusItem {
    Q_OBJECT

public:
    explicit QtTrayStatusItem(QObject* parent = nullptr);

    // The tray can go away under the icon.
    bool isAvailable() const override;
    void setLook(const StatusItemLook& look) override;

    static QString toolTip(const StatusItemLook& look);

private:
    QSystemTrayIcon* icon_;
    StatusItemLook look_;
};

// No tray on this desktop: the look is dropped and nothing activates.
class UnavailableStatusItem : public StatusItem {
    Q_OBJECT

public:
    using StatusItem::StatusItem;

    bool isAvailable() const override { return false; }
    void setLook(const StatusItemLook&) override {}
};

}  // namespace kelvo
