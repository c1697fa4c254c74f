/*
 * Lays out a line edit beside an empty strip and paints the rounded background and the magnifier
 * itself. The symbol's side and the text size both start from `points`, and each paint applies the
 * theme again before drawing.
 */
#include "Kelvo/Views/MainWindow/SearchField.hpp"

#include <cmath>

#include <QHBoxLayout>
#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KEntryLook.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {

SearchField::SearchField(QWidget* parent) : QWidget(parent), field_(new KLineEdit) {
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setFrame(false);
    field_->setPlaceholderText(QString::fromUtf8(MainWindowTexts::searchHint));
    field_->setAccessibleName(QString::fromUtf8(MainWindowTexts::searchHint));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(spacing);
    // Keeps the strip where paintEvent draws the magnifier. Layouts take whole pixels, so the side
    // is rounded up: at a font scale of 1.1 it is 13.2, and 14 are reserved.
    layout->addSpacing(static_cast<int>(std::ceil(symbolSide())));
    layout->addWidget(field_, 1);
    setFixedWidth(fixedWidth);
    applyTheme();
}

// Computed from the environment at each call, so the drawn symbol follows the current font scale.
qreal SearchField::symbolSide() const { return points * KEnv::of(this).theme.fontScale; }

void SearchField::applyTheme() { applyEntryLook(*field_, points); }

void SearchField::paintEvent(QPaintEvent*) {
    // The kit's environment announces a new look by repainting.
    applyTheme();
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                    themeColor(env.theme, ThemeColorSlot::backgroundSecondary, env.dark));
    // Without the image only the symbol is left out; the strip stays empty and the field does not
    // move.
    if (const auto image = SymbolLibrary::image("magnifyingglass")) {
        const qreal side = symbolSide();
        // Centred vertically: with a height of 30 and a side of 12, the top is at 9.
        image->draw(painter, QRectF(horizontalPadding, (height() - side) / 2, side, side),
                    themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark));
    }
}

}  // namespace kelvo
