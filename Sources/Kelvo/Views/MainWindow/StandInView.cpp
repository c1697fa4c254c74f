/*
 * Shows a title under a header whose close button depends on `back`, which sets its label, its
 * click action and, together with the environment's overlay id, whether it is visible.
 */
#include "Kelvo/Views/MainWindow/StandInView.hpp"

#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"

namespace kelvo {

// header_ is declared before back_, so the label tests `back` before it is moved from. Swapping
// the members would break that test.
StandInView::StandInView(const QString& title, std::function<void()> back, QWidget* parent)
    : QWidget(parent),
      header_(new KDialogHeader(QString::fromUtf8(back ? MainWindowTexts::backButton : MainWindowTexts::closeButton),
                                new KText(title, titleSize, QFont::Medium, ThemeColorSlot::textPrimary))),
      back_(std::move(back)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(header_);
    layout->addStretch();
    setMinimumSize(minimumSize);
    if (back_) connect(header_->closeButton(), &QAbstractButton::clicked, this, [this] { back_(); });
}

void StandInView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Decided at each show rather than in the constructor, because the view may be placed in an
    // overlay after it is built.
    header_->closeButton()->setVisible(back_ || KEnv::of(this).overlayID.has_value());
}

}  // namespace kelvo
