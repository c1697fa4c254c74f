/*
 * Paints a button of one line: the symbol at the left, the action word at the right and the
 * sentence in the space between them. The size hint and the painting build the same text style,
 * which keeps the banner's height matched to the line drawn in it. Only the sentence can be
 * changed after construction.
 */
#include "Kelvo/Views/List/ListBanner.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

ListBanner::ListBanner(std::string symbol, QString action, const QString& accessibleLabel, QWidget* parent)
    : KPlainButton(parent), symbol_(std::move(symbol)), action_(std::move(action)) {
    setAccessibleName(accessibleLabel);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ListBanner::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // A repaint is enough: the size hint does not depend on the text, so the layout need not be
    // asked again.
    update();
}

QSize ListBanner::sizeHint() const {
    const TextStyle style = KTypography::scaled(KEnv::of(this).theme, points, QFont::Medium);
    // Rounded up so that the line keeps its full height: a line height of 14.4 gives 14.4 + 24 =
    // 38.4, hence 39.
    return {preferredWidth, static_cast<int>(std::ceil(style.lineHeight() + 2 * verticalPadding))};
}

QSize ListBanner::minimumSizeHint() const { return sizeHint(); }

void ListBanner::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());
    fillRoundedRect(painter, QRectF(rect()), cornerRadius, themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));

    const TextStyle style = KTypography::scaled(env.theme, points, QFont::Medium);
    const QColor accent = themeColor(env.theme, ThemeColorSlot::accent, env.dark);
    const qreal side = style.pixelSize;
    qreal x = horizontalPadding;
    if (const auto image = SymbolLibrary::image(symbol_)) {
        image->draw(painter, QRectF(x, (height() - side) / 2, side, side), accent);
    }
    // Advances even when the symbol was not found, so the sentence starts at the same place.
    x += side + spacing;
    const qreal baseline = (height() - style.lineHeight()) / 2 + style.ascent();
    const qreal actionWidth = TextFitting::width(action_, style);
    style.draw(painter, QPointF(width() - horizontalPadding - actionWidth, baseline), action_, accent);
    // With width 400, a 12-pixel symbol and an action 36 wide, x is 38 and room is 400 - 16 - 36 -
    // 10 - 38 = 300.
    const qreal room = width() - horizontalPadding - actionWidth - spacing - x;
    const FittedLine line = TextFitting::fitLine({{text_, style}}, room, {});
    KTypography::drawLine(painter, line, QPointF(x, baseline - style.ascent()),
                          themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));
}

}  // namespace kelvo
