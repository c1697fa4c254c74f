/*
 * Scales a style, and builds its font at the fixed reference size instead of its own.
 */
#include "KelvoWidgetSupport/WidgetCard/TextStyle.hpp"

namespace kelvo {

TextStyle TextStyle::scaled(qreal factor) const {
    TextStyle style = *this;
    style.pixelSize *= factor;
    style.letterSpacing *= factor;
    return style;
}

QFont TextStyle::referenceFont() const {
    QFont font(family);
    font.setPixelSize(static_cast<int>(referencePixelSize));
    font.setWeight(weight);
    // Unhinted outlines keep advances proportional to the size.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Spacing is given for pixelSize, so it is divided by drawingScale() to suit the reference
    // size.
    if (pixelSize > 0 && letterSpacing != 0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing / drawingScale());
    }
    return font;
}

}  // namespace kelvo
