/*
 * Builds text styles from sizes, and turns them into a QFont or painted lines; scaled() is fixed()
 * after applying the theme's scale.
 */
#include "Kelvo/Theme/Text/KTypography.hpp"

#include <algorithm>
#include <cmath>

namespace kelvo {

TextStyle KTypography::scaled(const ThemeTokens& theme, qreal points, QFont::Weight weight) {
    return fixed(points * theme.fontScale, weight);
}

TextStyle KTypography::fixed(qreal points, QFont::Weight weight) {
    return TextStyle{QString::fromLatin1(family), points, weight, 0};
}

void KTypography::drawLine(QPainter& painter, const FittedLine& line, const QPointF& topLeft, const QColor& color) {
    for (const FittedRun& run : line.runs) {
        // Runs share the line's ascent as their baseline, so different sizes stand level.
        run.style.draw(painter, topLeft + QPointF(run.x, line.ascent), run.text, color);
    }
}

QFont KTypography::font(const TextStyle& style) {
    QFont font;
    font.setFamilies(style.families());
    // QFont needs a whole pixel size above zero: 13.6 becomes 14, and 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.pixelSize))));
    font.setWeight(style.weight);
    return font;
}

}  // namespace kelvo
