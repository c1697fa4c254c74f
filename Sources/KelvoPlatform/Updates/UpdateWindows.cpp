/*
 * Builds the windows of an update session: the offer, the download progress, the ready notice and
 * a plain message. The offer and ready windows turn a pressed button's object name into an
 * `UpdateChoice`, emit it as `chosen` and close. Closing emits `chosen` as well, so a receiver has
 * to act on the first answer and ignore later ones.
 */
#include "KelvoPlatform/Updates/UpdateWindows.hpp"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kelvo {
namespace {

QLabel* sentence(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("updateMessage"));
    label->setWordWrap(true);
    label->setMinimumWidth(320);
    return label;
}

// The names must match those given to `addButtons` below; a name not listed here counts as
// dismiss, the answer that neither installs nor skips.
UpdateChoice choiceNamed(const QString& objectName) {
    if (objectName == QLatin1String("installUpdate")) return UpdateChoice::install;
    if (objectName == QLatin1String("skipUpdate")) return UpdateChoice::skip;
    return UpdateChoice::dismiss;
}

}  // namespace

UpdateOfferWindow::UpdateOfferWindow(const UpdateItem& item, const UpdateState& state) {
    setObjectName(QStringLiteral("updateOfferWindow"));
    // An update already in the installing stage is announced as downloaded, others as newly
    // available; the buttons are the same for both.
    const QString text = state.stage == UpdateState::Stage::installing
                             ? QStringLiteral("Kelvo %1 已下载，可以安装了。").arg(item.version)
                             : QStringLiteral("Kelvo 有新版本 %1 可以安装。").arg(item.version);
    content().addWidget(sentence(text, this));
    addButtons({{QStringLiteral("skipUpdate"), QStringLiteral("跳过这个版本")},
                {QStringLiteral("dismissUpdate"), QStringLiteral("以后提醒我")},
                {QStringLiteral("installUpdate"), QStringLiteral("安装更新")}});
    connect(this, &StandardUpdateWindow::buttonPressed, this, [this](const QString& name) {
        // The choice must go out before `close()`, because `closeEvent` then emits dismiss:
        // pressing install yields install, then dismiss.
        emit chosen(choiceNamed(name));
        close();
    });
}

void UpdateOfferWindow::closeEvent(QCloseEvent* event) {
    emit chosen(UpdateChoice::dismiss);
    StandardUpdateWindow::closeEvent(event);
}

UpdateProgressWindow::UpdateProgressWindow() : bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("updateProgressWindow"));
    content().addWidget(sentence(QStringLiteral("正在下载更新……"), this));
    bar_->setMinimumWidth(320);
    content().addWidget(bar_);
}

void UpdateProgressWindow::setProgress(qint64 received, qint64 total) {
    // Kept in per mille, so archives larger than an int still fill the bar.
    bar_->setRange(0, 1000);
    // The division comes before the cast, so the int is at most 1000: 5 of 20 bytes gives 250.
    // `min` caps a count beyond the announced total, and an unknown total (0 or less) shows an
    // empty bar instead of dividing by zero.
    bar_->setValue(total > 0 ? static_cast<int>(std::min<qint64>(received, total) * 1000 / total) : 0);
}

UpdateReadyWindow::UpdateReadyWindow(const UpdateItem& item) {
    setObjectName(QStringLiteral("updateReadyWindow"));
    content().addWidget(sentence(QStringLiteral("Kelvo %1 已准备好，可以立即安装并重新打开，或在退出时安装。").arg(item.version), this));
    addButtons({{QStringLiteral("skipUpdate"), QStringLiteral("跳过这个版本")},
                {QStringLiteral("dismissUpdate"), QStringLiteral("退出时安装")},
                {QStringLiteral("installUpdate"), QStringLiteral("安装并重新打开")}});
    connect(this, &StandardUpdateWindow::buttonPressed, this, [this](const QString& name) {
        // Same order as in the offer window: the real answer first, then the dismiss that closing
        // adds.
        emit chosen(choiceNamed(name));
        close();
    });
}

void UpdateReadyWindow::closeEvent(QCloseEvent* event) {
    emit chosen(UpdateChoice::dismiss);
    StandardUpdateWindow::closeEvent(event);
}

UpdateMessageWindow::UpdateMessageWindow(const QString& message) {
    setObjectName(QStringLiteral("updateMessageWindow"));
    content().addWidget(sentence(message, this));
    addButtons({{QStringLiteral("acknowledgeUpdateMessage"), QStringLiteral("好")}});
    // There is a single button, so its name is not examined and no answer is reported.
    connect(this, &StandardUpdateWindow::buttonPressed, this, &QWidget::close);
}

}  // namespace kelvo
