#pragma once

#include <functional>

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>

#include "Kelvo/KelvoApp/StartupGate.hpp"
#include "Kelvo/Services/AppRouter.hpp"

namespace kelvo {

// The one main window: the waiting view until the gate is ready, then the ready content for the
// rest of the run. Closing hides it; it is never destroyed, so showing it again is all reopening
// takes. The router's error is shown in an alert titled "操作未完成".
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `readyContent` is made once, when the gate is ready.
    MainWindow(StartupGate& gate, AppRouter& router, std::function<QWidget*()> readyContent, QWidget* parent = nullptr);

    QWidget* readyContent() const { return readyContent_; }
    QMessageBox* errorAlert() const { return errorAlert_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showReadyContent();
    void showError();

    StartupGate& gate_;
    AppRouter& router_;
    std::function<QWidget*()> makeReadyContent_;
    QStackedWidget* pages_;
    QWidget* readyContent_ = nullptr;
    QPointer<QMessageBox> errorAlert_;
};

}  // namespace kelvo
