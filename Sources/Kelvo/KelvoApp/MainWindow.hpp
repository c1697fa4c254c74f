#pragma once

#include <functional>

#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>

#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"

namespace kelvo {

class AppSurface;

// The one main window: the waiting view until the gate is ready, then the ready content for the
// rest of the run (an AppSurface there colours the menu bar and its menus too). Closing hides it; it
// is never destroyed, so showing it again is all reopening takes.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `readyContent` is made once, when the gate is ready.
    MainWindow(StartupGate& gate, std::function<QWidget*()> readyContent, QWidget* parent = nullptr);

    QWidget* readyContent() const { return readyContent_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showReadyContent();
    void followSurfaceColours(const AppSurface& surface);

    StartupGate& gate_;
    std::function<QWidget*()> makeReadyContent_;
    QStackedWidget* pages_;
    QWidget* readyContent_ = nullptr;
};

}  // namespace kelvo
