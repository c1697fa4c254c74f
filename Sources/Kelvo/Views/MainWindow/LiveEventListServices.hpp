#pragma once

#include <functional>

#include "Kelvo/Views/Editor/StoreEditorServices.hpp"
#include "Kelvo/Views/List/LiveViewBackups.hpp"
#include "Kelvo/Views/MainWindow/FileDialogs.hpp"
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"

namespace kelvo {

// The main window's view services on the process's own services; made once the start-up gate is
// ready, since the store opens then.
class LiveEventListServices {
public:
    // `newDay` triggers the window's one new-day command; the file dialogs open over `window`.
    LiveEventListServices(std::function<void()> newDay, QWidget* window);

    ViewServices& services() { return services_; }

private:
    LiveViewStore store_;
    LiveViewPins pins_;
    LiveViewWriteGuard guard_;
    LiveViewConflicts conflicts_;
    StoreEditorServices editor_;
    LiveViewBackups backups_;
    DesktopFileDialogs fileDialogs_;
    ViewServices services_;
};

}  // namespace kelvo
