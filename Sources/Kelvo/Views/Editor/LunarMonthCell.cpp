/*
 * Sizes and paints one cell of the month grid. Measuring and drawing both ask textStyle, which
 * reads the environment at each call, so they agree without a stored copy. Nothing here selects
 * the cell on a click: its owner calls setSelected, which asks for a repaint only when the state
 * really changes.
 */
#include "Kelvo/Views/Editor/LunarMonthCell.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

LunarMonthCell::LunarMonthCell(const QString& name, QWidget* parent) : KPlainButton(parent) {
    registerFactory();
    setText(name);
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LunarMonthCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

TextStyle LunarMonthCell::textStyle() const { return KTypography::scaled(KEnv::of(this).theme, fontPoints); }

QSize LunarMonthCell::sizeHint() const {
    const TextStyle style = textStyle();
    // Rounds up so that a fraction is not cut off: a line height of 14.5 gives 14.5 + 18 = 32.5,
    // so 33 pixels.
    return {static_cast<int>(std::ceil(TextFitting::width(text(), style))),
            static_cast<int>(std::ceil(style.lineHeight() + 2 * verticalPadding))};
}

// Lets a layout squeeze the cell to 10 pixels wide at full height; paintEvent then fits the name
// to the width left.
QSize LunarMonthCell::minimumSizeHint() const { return {minimumWidth, sizeHint().height()}; }

void LunarMonthCell::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());
    fillRoundedRect(
        painter, QRectF(rect()), cornerRadius,
        themeColor(env.theme, selected_ ? ThemeColorSlot::accent : ThemeColorSlot::cardBackground, env.dark));
    const FittedLine line = TextFitting::fitLine({{text(), textStyle()}}, std::max<qreal>(0, width()), {});
    KTypography::drawLine(painter, line, QPointF((width() - line.width) / 2, (height() - line.height()) / 2),
                          themeColor(env.theme, selected_ ? ThemeColorSlot::onAccent : ThemeColorSlot::textPrimary,
                                     env.dark));
}

}  // namespace kelvo
