/*
 * Shows and hides the main window and its overlays as one group, skipping whichever of the two is
 * not set or has been deleted.
 */
#include "Kelvo/Services/Shell/MainWindowController.hpp"

namespace kelvo {

MainWindowController& MainWindowController::shared() {
    // Never deleted, so the undo stack is not torn down during static destruction.
    static MainWindowController* const controller = new MainWindowController;
    return *controller;
}

void MainWindowController::showExistingMain() {
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
    if (overlayWindows_) overlayWindows_->showWindows();
}

void MainWindowController::hideWindows() {
    if (overlayWindows_) overlayWindows_->hideWindows();
    if (mainWindow_) mainWindow_->hide();
}

}  // namespace kelvo
