/*
 * Finds the updater's windows among the top-level widgets and moves them over the main window. A
 * focus change places a window only if positioned_ does not hold it yet, while
 * prepareForPresentation() empties that list first. A window is not recorded while the main window
 * is absent, hidden or minimised, so a later focus change can still place it.
 */
#include "Kelvo/Services/Updates/UpdateWindowPositioner.hpp"

#include <algorithm>

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include "KelvoPlatform/Updates/StandardUpdateWindow.hpp"

namespace kelvo {

UpdateWindowPositioner::UpdateWindowPositioner(MainWindowController& windows, QObject* parent)
    : QObject(parent), windows_(windows) {}

void UpdateWindowPositioner::start() {
    if (started_) return;
    started_ = true;
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &UpdateWindowPositioner::focusWindowChanged);
}

void UpdateWindowPositioner::focusWindowChanged(QWindow* window) {
    // Qt passes null when no window of the application has the focus.
    if (!window) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) return positionIfNeeded(widget);
    }
}

bool UpdateWindowPositioner::isUpdateWindow(const QWidget* window) {
    return window && window->isWindow() && qobject_cast<const StandardUpdateWindow*>(window) != nullptr;
}

bool UpdateWindowPositioner::isPositioned(const QWidget* window) const {
    // The guarded pointers turn null when a window is deleted, so a new window at the same address
    // is not taken for a placed one.
    return std::any_of(positioned_.begin(), positioned_.end(),
                       [window](const QPointer<QWidget>& placed) { return placed == window; });
}

void UpdateWindowPositioner::positionIfNeeded(QWidget* window) {
    if (!window || isPositioned(window) || !isUpdateWindow(window)) return;
    place(*window);
}

void UpdateWindowPositioner::prepareForPresentation() {
    positioned_.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isUpdateWindow(widget) && !isPositioned(widget)) place(*widget);
    }
}

void UpdateWindowPositioner::place(QWidget& window) {
    QWidget* main = windows_.mainWindow();
    if (!main || !main->isVisible() || main->isMinimized() || !main->screen()) return;
    std::erase_if(positioned_, [](const QPointer<QWidget>& placed) { return placed.isNull(); });
    positioned_.emplace_back(&window);
    // Stays with a full-screen main window, as its transient child.
    window.winId();
    // winId() has forced the native window into being; before the first show the handle could
    // otherwise be null.
    if (QWindow* handle = window.windowHandle()) handle->setTransientParent(main->windowHandle());
    if (QLayout* layout = window.layout()) layout->activate();
    // A hidden window is sized to its contents before centring; a visible one keeps the size it
    // has.
    if (!window.isVisible()) window.adjustSize();
    const QRect frame = centeredFrame(window.frameGeometry().size(), main->frameGeometry(), main->screen()->availableGeometry());
    window.move(frame.topLeft());
}

bool UpdateWindowPositioner::hideUpdateWindows() {
    bool hidden = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isUpdateWindow(widget) && widget->isVisible()) {
            widget->hide();
            hidden = true;
        }
    }
    return hidden;
}

// A 400 by 300 window over a main window at (100, 100) of 800 by 600 lands at x = 100 + 400 - 200
// = 300 and y = 100 + 300 - 150 = 250.
QRect UpdateWindowPositioner::centeredFrame(QSize size, const QRect& relativeTo, const QRect& visibleFrame) {
    const int width = size.width();
    const int height = size.height();
    int x = relativeTo.x() + relativeTo.width() / 2 - width / 2;
    int y = relativeTo.y() + relativeTo.height() / 2 - height / 2;
    x = std::max(x, visibleFrame.left());
    y = std::max(y, visibleFrame.top());
    // The inner maximum handles a window wider than the frame: 1600 in a frame of 1440 from 0
    // gives max(0, -160) = 0, the left edge.
    x = std::min(x, std::max(visibleFrame.left(), visibleFrame.x() + visibleFrame.width() - width));
    // With y growing downwards the top edge is the one kept in view.
    y = std::min(y, std::max(visibleFrame.top(), visibleFrame.y() + visibleFrame.height() - height));
    return {x, y, width, height};
}

}  // namespace kelvo
