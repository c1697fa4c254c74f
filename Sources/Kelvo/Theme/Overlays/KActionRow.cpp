/*
 * Draws and sizes one menu row: an optional symbol, then a title cut to the room that is left.
 * sizeHint and paintEvent share titleStyle, symbolWidth and the paddings, so the measured and the
 * painted row agree; a change to one must keep to the same values in the other. Font and colours
 * are read from the environment on each use, so they follow the theme.
 */
#include "Kelvo/Theme/Overlays/KActionRow.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 10;

}  // namespace

KActionRow::KActionRow(const QString& title, std::function<void()> action, QWidget* parent) : KPlainButton(parent) {
    setText(title);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty function is allowed; the row then takes the click and does nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    // The pressed background depends on isDown(), so both press and release ask for a repaint.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void KActionRow::setSystemImage(const std::string& symbol) {
    systemImage_ = symbol;
    // The symbol widens the size hint, so the layout must be told as well as the painting.
    updateGeometry();
    update();
}

// The symbol is a square as high as the title's line, plus the gap: a line height of 16 gives 16 +
// 6 = 22.
qreal KActionRow::symbolWidth() const { return systemImage_.empty() ? 0 : titleStyle().lineHeight() + symbolGap; }

TextStyle KActionRow::titleStyle() const { return KTypography::scaled(KEnv::of(this).theme, 13); }

QSize KActionRow::sizeHint() const {
    const TextStyle style = titleStyle();
    // Rounded up so that a fraction of a pixel never cuts the title. A title 80 wide with a line
    // height of 16 and a symbol gives 80 + 22 + 24 = 126 by 16 + 20 = 36.
    return {static_cast<int>(std::ceil(TextFitting::width(text(), style) + symbolWidth() + 2 * horizontalPadding)),
            static_cast<int>(std::ceil(style.lineHeight() + 2 * verticalPadding))};
}

// No minimum width, so a layout may make the row narrower than its title, which paintEvent then
// fits to the space.
QSize KActionRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void KActionRow::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                        themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
    }
    const QColor foreground = themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark);
    const qreal leading = symbolWidth();
    // The lower bound of 0 keeps a very narrow row from asking for a negative width.
    const FittedLine line = TextFitting::fitLine({{text(), titleStyle()}},
                                                 std::max<qreal>(0, width() - 2 * horizontalPadding - leading), {});
    const qreal top = (height() - line.height()) / 2;
    if (leading > 0) {
        // A name the library does not know draws nothing, but the title stays indented by the
        // symbol's width.
        if (const auto symbol = SymbolLibrary::image(systemImage_)) {
            const qreal side = titleStyle().lineHeight();
            symbol->draw(painter, QRectF(horizontalPadding, (height() - side) / 2, side, side), foreground);
        }
    }
    KTypography::drawLine(painter, line, QPointF(horizontalPadding + leading, top), foreground);
}

}  // namespace kelvo
