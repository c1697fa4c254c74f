/*
 * Builds a bare page: a header with the given title, and a stretch below that keeps it at the top
 * however tall the page grows.
 */
#include "Kelvo/Views/StandInView.hpp"

#include <QVBoxLayout>

#include "Kelvo/Theme/KDialogHeader.hpp"
#include "Kelvo/Theme/KText.hpp"

namespace kelvo {

StandInView::StandInView(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->addWidget(new KDialogHeader(QStringLiteral("关闭"), new KText(title, 23, QFont::Medium, ThemeColorSlot::textPrimary)));
    layout->addStretch();
    setMinimumSize(420, 160);
}

}  // namespace kelvo
