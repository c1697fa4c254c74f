#pragma once

#include <QPointer>
#include <QUndoStack>
#include <QWidget>

#include "Kelvo/Services/Shell/OverlayWindows.hpp"

namespace kelvo {

// What the rest of the application holds on to once the main window exists: the window and its
// overlay windows (both forgotten when they go away) and the application's undo stack.
class MainWindowController {
public:
    MainWindowController() = default;
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    // The process's own, made on first use on the main thread.
    static MainWindowController& shared();

    QUndoStack& undo() { return undo_; }

    QWidget* mainWindow() const { return mainWindow_; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    OverlayWindows* overlayWindows() const { return overlayWindows_; }
    void setOverlayWindows(OverlayWindows* overlays) { overlayWindows_ = overlays; }

    // Fronts the main window and makes it active, then brings the overlays above it. Makes no window.
    void showExistingMain();
    // The overlays first, then the main window.
    void hideWindows();

private:
    QUndoStack undo_;
    QPointer<QWidget> mainWindow_;
    QPointer<OverlayWindows> overlayWindows_;
};

}  // namespace kelvo
