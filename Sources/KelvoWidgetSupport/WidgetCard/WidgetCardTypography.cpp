/*
 * Builds text and digit styles from separate family constants, so that one family can change
 * without the other.
 */
#include "KelvoWidgetSupport/WidgetCard/WidgetCardTypography.hpp"

namespace kelvo {

TextStyle WidgetCardTypography::text(qreal pixelSize, QFont::Weight weight) {
    return TextStyle{QString::fromLatin1(textFamily), pixelSize, weight, 0};
}

TextStyle WidgetCardTypography::digits(qreal pixelSize, QFont::Weight weight) {
    return TextStyle{QString::fromLatin1(digitFamily), pixelSize, weight, 0};
}

}  // namespace kelvo
