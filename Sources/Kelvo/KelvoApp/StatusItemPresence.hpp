#pragma once

#include "Kelvo/KelvoApp/TrayPresence.hpp"
#include "Kelvo/Services/MenuBar/MenuBarController.hpp"

namespace kelvo {

// A tray item is shown once the menu bar has started on a desktop that has a place for it.
class StatusItemPresence : public TrayPresence {
public:
    explicit StatusItemPresence(MenuBarController& menuBar) : menuBar_(menuBar) {}

    bool isTrayItemShown() const override {
        const StatusItem* item = menuBar_.statusItem();
        return item && item->isAvailable();
    }

private:
    MenuBarController& menuBar_;
};

}  // namespace kelvo
