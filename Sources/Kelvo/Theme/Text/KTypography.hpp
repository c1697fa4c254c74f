#pragma once

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

// The kit's one font: Noto Sans CJK SC, whose digits already share one advance (so numbers line up
// without a feature switch), with the colour emoji font behind it. It has no rounded design; rounded
// texts use the regular one.
class KTypography {
public:
    KTypography() = delete;

    static constexpr const char* family = "Noto Sans CJK SC";

    // `points` × the theme's font scale, fractions kept.
    static TextStyle scaled(const ThemeTokens& theme, qreal points, QFont::Weight weight = QFont::Normal);
    // A size that does not follow the theme.
    static TextStyle fixed(qreal points, QFont::Weight weight = QFont::Normal);

    // The style as a font for Qt's own text entry, which lays out its text itself.
    static QFont font(const TextStyle& style);
    // Draws a fitted line with its top at `topLeft`.
    static void drawLine(QPainter& painter, const FittedLine& line, const QPointF& topLeft, const QColor& color);
};

}  // namespace kelvo
