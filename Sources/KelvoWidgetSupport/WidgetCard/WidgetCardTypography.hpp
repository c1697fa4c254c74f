#pragma once

#include <QFont>

#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// The card's fonts. Noto Sans CJK SC carries the Chinese and Latin text; its digits are already of
// equal width, so countdown numbers use the same family and still line up without a feature switch.
// The card's medium weight falls back to the nearest installed face (regular) when no medium face is
// installed; there is no rounded design, so rounded texts use the regular design.
class WidgetCardTypography {
public:
    WidgetCardTypography() = delete;

    static constexpr const char* textFamily = "Noto Sans CJK SC";
    static constexpr const char* digitFamily = "Noto Sans CJK SC";

    static TextStyle text(qreal pixelSize, QFont::Weight weight = QFont::Normal);
    static TextStyle digits(qreal pixelSize, QFont::Weight weight = QFont::Normal);

    // The square a symbol takes beside text of this size: the text's line height.
    static qreal symbolSide(qreal pixelSize) { return text(pixelSize).lineHeight(); }
};

}  // namespace kelvo
