#pragma once

#include "Kelvo/KelvoApp/TrayPresence.hpp"
#include "Kelvo/Services/MenuBar/MenuBarController.hpp"
#include "KelvoPlatform/Tray/TrayHost.hpp"

namespace kelvo {

// A tray item is shown once the menu bar has started on a desktop that has a place for it; the
// desktop's tray is followed from the start, before the item exists, and a tray that comes later
// gets the item.
class StatusItemPresence : public TrayPresence {
public:
    StatusItemPresence(MenuBarController& menuBar, TrayHost* host) : menuBar_(menuBar), host_(host) {
        host_->setParent(this);
        connect(host_, &TrayHost::changed, this, [this] {
            if (host_->present() == true) menuBar_.adoptTray();
            emit hasTrayChanged();
        });
    }

    bool isTrayItemShown() const override {
        const StatusItem* item = menuBar_.statusItem();
        return item && item->isAvailable();
    }

    std::optional<bool> hasTray() const override { return host_->present(); }

private:
    MenuBarController& menuBar_;
    TrayHost* host_;
};

}  // namespace kelvo
