/*
 * Paints a named symbol in the middle of a square button whose side comes from hitSize alone. The
 * symbol and its colour are looked up at each paint, so a new theme needs no more than a repaint.
 */
#include "Kelvo/Theme/Controls/KIconButton.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {

KIconButton::KIconButton(const std::string& symbol, const QString& label, qreal hitSize, QWidget* parent)
    : KPlainButton(parent), symbol_(symbol), hitSize_(hitSize) {
    setToolTip(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KIconButton::sizeHint() const {
    const int side = static_cast<int>(std::ceil(hitSize_));
    return {side, side};
}

void KIconButton::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    const auto image = SymbolLibrary::image(symbol_);
    if (!image) return;
    QPainter painter(this);
    painter.setOpacity(contentOpacity());
    // In a button of side 30 the symbol starts at (30 - 14) / 2 = 8 and ends at 22.
    const QRectF target((width() - symbolSide) / 2, (height() - symbolSide) / 2, symbolSide, symbolSide);
    image->draw(painter, target, themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark));
}

}  // namespace kelvo
