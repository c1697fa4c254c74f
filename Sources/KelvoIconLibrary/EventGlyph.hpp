#pragma once

#include <string>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QtGlobal>

class QPainter;

namespace kelvo {

// One glyph drawn in a square of `size` points, tinted with the caller's colour. An id without a glyph
// draws the "calendar" glyph instead, and nothing when that is missing too. Safe from any thread.
struct EventGlyph {
    std::string id;
    qreal size = 0;

    // Draws into the square whose top-left corner is `origin`, sharp at the painter's scale.
    void draw(QPainter& painter, const QPointF& origin, const QColor& tint) const;

    // The square as an image of `size` × `devicePixelRatio` pixels, transparent where nothing is drawn.
    QImage image(const QColor& tint, qreal devicePixelRatio = 1) const;
};

}  // namespace kelvo
