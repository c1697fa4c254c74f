#include "Kelvo/KelvoApp/MainWindow.hpp"

#include <QCloseEvent>
#include <QMessageBox>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/KelvoApp/WaitingView.hpp"

namespace kelvo {

MainWindow::MainWindow(StartupGate& gate, AppRouter& router, std::function<QWidget*()> readyContent, QWidget* parent)
    : QMainWindow(parent), gate_(gate), router_(router), makeReadyContent_(std::move(readyContent)),
      pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Kelvo"));
    resize(760, 630);
    setMinimumSize(640, 460);
    setCentralWidget(pages_);
    pages_->addWidget(new WaitingView(gate_));
    if (gate_.ready()) showReadyContent();
    else connect(&gate_, &StartupGate::becameReady, this, &MainWindow::showReadyContent);
    connect(&router_, &AppRouter::errorChanged, this, &MainWindow::showError);
}

void MainWindow::showReadyContent() {
    if (readyContent_) return;
    readyContent_ = makeReadyContent_();
    pages_->addWidget(readyContent_);
    pages_->setCurrentWidget(readyContent_);
    showError();
}

void MainWindow::showError() {
    const std::optional<QString>& error = router_.error();
    if (!error) {
        if (errorAlert_) errorAlert_->close();
        return;
    }
    if (!errorAlert_) {
        errorAlert_ = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("操作未完成"), *error, QMessageBox::Ok, this);
        errorAlert_->setObjectName(QStringLiteral("errorAlert"));
        errorAlert_->setAttribute(Qt::WA_DeleteOnClose);
        connect(errorAlert_.data(), &QMessageBox::finished, this, [this] { router_.setError(std::nullopt); });
    }
    errorAlert_->setText(*error);
    errorAlert_->open();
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
    event->ignore();
    hide();
}

}  // namespace kelvo
