/*
 * Paints one line of text, optionally on a capsule, and reports the size it needs. The style comes
 * from the environment at each call, so none is cached. Changing the text or the padding asks for
 * both a new layout and a repaint.
 */
#include "Kelvo/Theme/Text/KText.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {

KText::KText(const QString& text, qreal points, QFont::Weight weight, ThemeColorSlot color, QWidget* parent)
    : QWidget(parent), text_(text), points_(points), weight_(weight), color_(color) {
    registerFactory();
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KText::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void KText::setCapsule(ThemeColorSlot fill, const QMarginsF& padding) {
    capsule_ = fill;
    padding_ = padding;
    updateGeometry();
    update();
}

TextStyle KText::style() const { return KTypography::scaled(KEnv::of(this).theme, points_, weight_); }

FittedLine KText::fitted() const {
    // With a width of 100 and 8 of padding on either side the text gets 84; a width smaller than
    // the padding gives 0, not a negative room.
    return TextFitting::fitLine({{text_, style()}}, std::max<qreal>(0, width() - padding_.left() - padding_.right()), {});
}

QSize KText::sizeHint() const {
    const TextStyle current = style();
    return {static_cast<int>(std::ceil(TextFitting::width(text_, current) + padding_.left() + padding_.right())),
            static_cast<int>(std::ceil(current.lineHeight() + padding_.top() + padding_.bottom()))};
}

// Zero width lets a layout squeeze the text below its hint, where fitted() shortens it; the height
// is kept.
QSize KText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void KText::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (capsule_) {
        fillRoundedRect(painter, QRectF(rect()), height() / 2.0, themeColor(env.theme, *capsule_, env.dark));
    }
    const FittedLine line = fitted();
    // The line is centred in the whole height, so unequal top and bottom padding enlarges the
    // widget without shifting the text.
    KTypography::drawLine(painter, line, QPointF(padding_.left(), (height() - line.height()) / 2),
                          themeColor(env.theme, color_, env.dark));
}

}  // namespace kelvo
