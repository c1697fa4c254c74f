/*
 * Draws a selectable text button whose selected state is set from outside: a click emits the
 * inherited signal and leaves selected_ as it was. The text style drives both the size hint and
 * the drawing, while the enabled, selected and pressed states pick the colours and opacity. Hit
 * testing follows the same rounded shape as the selected background.
 */
#include "Kelvo/Theme/Controls/KPill.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

KPill::KPill(const QString& label, QWidget* parent) : KPlainButton(parent) {
    registerFactory();
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged value returns early, which spares a repaint when the owner reapplies the state to
// its whole row of pills.
void KPill::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

TextStyle KPill::textStyle() const { return KTypography::scaled(KEnv::of(this).theme, fontPoints, QFont::Medium); }

QSize KPill::sizeHint() const {
    const TextStyle style = textStyle();
    // Text 40 wide with a line height of 15 gives 40 + 24 = 64 by 15 + 14 = 29. Rounding up keeps
    // a fractional text width from being cut.
    return {static_cast<int>(std::ceil(TextFitting::width(text(), style) + 2 * horizontalPadding)),
            static_cast<int>(std::ceil(style.lineHeight() + 2 * verticalPadding))};
}

qreal KPill::contentOpacity() const { return isEnabled() ? KPlainButton::contentOpacity() : disabledOpacity; }

// Replaces the base test, so setHitCornerRadius() has no effect on a pill. The half-pixel shift
// tests the centre of the pixel.
bool KPill::hitButton(const QPoint& position) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void KPill::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());
    if (selected_) {
        fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                        themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
    }
    // Disabled is checked before selected, so a pill that is both keeps the background but loses
    // the accent text.
    const ThemeColorSlot foreground = !isEnabled() ? ThemeColorSlot::textTertiary
                                      : selected_  ? ThemeColorSlot::accent
                                                   : ThemeColorSlot::textSecondary;
    const FittedLine line =
        TextFitting::fitLine({{text(), textStyle()}}, std::max<qreal>(0, width() - 2 * horizontalPadding), {});
    KTypography::drawLine(painter, line, QPointF((width() - line.width) / 2, (height() - line.height()) / 2),
                          themeColor(env.theme, foreground, env.dark));
}

}  // namespace kelvo
