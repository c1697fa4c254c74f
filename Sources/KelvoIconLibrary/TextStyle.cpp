/*
 * Builds the one font used for both measuring and drawing, and paints text by scaling the painter
 * rather than the font. `referenceFont` and `drawingScale` belong together: anything measured with
 * the first must be multiplied by the second.
 */
#include "KelvoIconLibrary/TextStyle.hpp"

#include <QPainter>

namespace kelvo {

TextStyle TextStyle::scaled(qreal factor) const {
    TextStyle style = *this;
    style.pixelSize *= factor;
    style.letterSpacing *= factor;
    return style;
}

QStringList TextStyle::families() const { return {family, QString::fromLatin1(emojiFamily)}; }

QFont TextStyle::referenceFont() const {
    QFont font;
    font.setFamilies(families());
    font.setPixelSize(static_cast<int>(referencePixelSize));
    font.setWeight(weight);
    // Unhinted outlines keep advances proportional to the size.
    font.setHintingPreference(QFont::PreferNoHinting);
    if (pixelSize > 0 && letterSpacing != 0) {
        // Divided by the scale because drawing multiplies it again: -1 px at 20 px becomes -5
        // units.
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing / drawingScale());
    }
    return font;
}

void TextStyle::draw(QPainter& painter, const QPointF& baseline, const QString& text, const QColor& color) const {
    if (text.isEmpty() || !(pixelSize > 0)) return;
    painter.save();
    // Before the scale, so the baseline stays in the caller's coordinates.
    painter.translate(baseline);
    painter.scale(drawingScale(), drawingScale());
    painter.setFont(referenceFont());
    painter.setPen(color);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

}  // namespace kelvo
