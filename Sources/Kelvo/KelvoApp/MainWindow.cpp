/*
 * Shows a waiting page and swaps in the real content once the gate reports ready. The content
 * comes from a factory that is not called before then, so nothing in it is built while the store
 * is still being prepared. If the content is an AppSurface, its palette is copied to the menu bar
 * now and at each later change.
 */
#include "Kelvo/KelvoApp/MainWindow.hpp"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/KelvoApp/WaitingView.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"

namespace kelvo {

MainWindow::MainWindow(StartupGate& gate, std::function<QWidget*()> readyContent, QWidget* parent)
    : QMainWindow(parent), gate_(gate), makeReadyContent_(std::move(readyContent)),
      pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Kelvo"));
    resize(760, 630);
    setMinimumSize(640, 460);
    setCentralWidget(pages_);
    pages_->addWidget(new WaitingView(gate_));
    // The signal is raised only once, so a gate that is already ready has to be asked directly;
    // waiting for it would leave the waiting page up for good.
    if (gate_.ready()) showReadyContent();
    else connect(&gate_, &StartupGate::becameReady, this, &MainWindow::showReadyContent);
}

void MainWindow::showReadyContent() {
    if (readyContent_) return;
    readyContent_ = makeReadyContent_();
    pages_->addWidget(readyContent_);
    pages_->setCurrentWidget(readyContent_);
    if (auto* surface = qobject_cast<AppSurface*>(readyContent_)) followSurfaceColours(*surface);
}

void MainWindow::followSurfaceColours(const AppSurface& surface) {
    // The bar lies outside the surface, and a menu is a window of its own: neither inherits its palette.
    const auto apply = [this, &surface] {
        // Only menus already in the bar are reached here; one added later gets the palette at the
        // next resolutionChanged.
        menuBar()->setPalette(surface.palette());
        for (QAction* action : menuBar()->actions()) {
            if (QMenu* menu = action->menu()) menu->setPalette(surface.palette());
        }
    };
    apply();
    connect(&surface, &AppSurface::resolutionChanged, this, apply);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    LaunchTrace::write(QStringLiteral("main-window shown"));
}

void MainWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    LaunchTrace::write(QStringLiteral("main-window hidden"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An accepted close event would let Qt carry on with closing; it is refused, and the window
    // only hidden.
    event->ignore();
    hide();
}

}  // namespace kelvo
