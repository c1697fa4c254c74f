#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

namespace kelvo {

// How a run of text looks, sized in logical pixels; any fractional size is kept. Text is measured
// and drawn with one font at a fixed reference size under a scale, so widths grow exactly in
// proportion to the size and what is measured is what is drawn.
struct TextStyle {
    QString family;
    qreal pixelSize = 0;
    QFont::Weight weight = QFont::Normal;
    // Added to the advance of every character, in pixels; negative when tightened.
    qreal letterSpacing = 0;

    static constexpr qreal referencePixelSize = 100;
    // The colour emoji font, tried for whatever `family` has no glyph of.
    static constexpr const char* emojiFamily = "Noto Color Emoji";

    // `family`, then the emoji font.
    QStringList families() const;

    // The same style at `factor` times the size, letter spacing included.
    TextStyle scaled(qreal factor) const;

    // The line box: 1.2 em, 0.95 above the baseline and 0.25 below. The CJK font's own box is
    // 1.45 em, too tall for the card's fixed frames; its glyphs sit well inside this one.
    qreal ascent() const { return 0.95 * pixelSize; }
    qreal descent() const { return 0.25 * pixelSize; }
    qreal lineHeight() const { return ascent() + descent(); }

    // The font at the reference size, to be drawn under a scale of `drawingScale()`.
    QFont referenceFont() const;
    qreal drawingScale() const { return pixelSize / referencePixelSize; }

    // Draws `text` with its baseline starting at `baseline`, exactly as it was measured.
    void draw(QPainter& painter, const QPointF& baseline, const QString& text, const QColor& color) const;

    bool operator==(const TextStyle&) const = default;
};

}  // namespace kelvo
