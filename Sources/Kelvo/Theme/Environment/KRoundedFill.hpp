#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kelvo {

// The kit's cards, pills and capsules: one colour inside a rectangle with round corners.
void fillRoundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

}  // namespace kelvo
