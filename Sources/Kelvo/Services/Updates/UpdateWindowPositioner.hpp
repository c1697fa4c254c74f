#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>

#include "Kelvo/Services/Shell/MainWindowController.hpp"

class QWindow;

namespace kelvo {

// Centres the updater's windows over the main window, inside the available area of its screen,
// once each until the next offer, so a window the user moved stays put; hides them on request.
// An update window is a top-level StandardUpdateWindow: never the main window or an overlay.
class UpdateWindowPositioner : public QObject {
    Q_OBJECT

public:
    explicit UpdateWindowPositioner(MainWindowController& windows, QObject* parent = nullptr);

    // Places an update window the first time it takes the focus.
    void start();
    // Forgets what was placed and places every update window again, shown or about to be.
    void prepareForPresentation();
    void positionIfNeeded(QWidget* window);
    // Hides the visible update windows; whether there was one.
    bool hideUpdateWindows();

    static bool isUpdateWindow(const QWidget* window);
    // In Qt's coordinates (y grows downwards): centred over `relativeTo`, then moved inside
    // `visibleFrame`; a window larger than it keeps its left and top edges on the frame's.
    static QRect centeredFrame(QSize size, const QRect& relativeTo, const QRect& visibleFrame);

private:
    bool isPositioned(const QWidget* window) const;
    void place(QWidget& window);
    void focusWindowChanged(QWindow* window);

    MainWindowController& windows_;
    bool started_ = false;
    std::vector<QPointer<QWidget>> positioned_;
};

}  // namespace kelvo
