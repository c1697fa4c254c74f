/*
 * Fills a rounded rectangle as a painter path with a plain colour, so the painter's pen and brush
 * play no part and no outline is drawn.
 */
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"

#include <QPainter>
#include <QPainterPath>

namespace kelvo {

void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, color);
}

}  // namespace kelvo
