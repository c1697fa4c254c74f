#pragma once

#include <QPointF>

#include "KelvoWidgetSupport/WidgetCard/WidgetCardDisplayList.hpp"

class QPainter;

namespace kelvo {

// Draws a laid-out card with any QPainter (a window, an image, headless). Draws no background.
class WidgetCardPainter {
public:
    WidgetCardPainter() = delete;

    // The list with its top-left corner at `origin`; the painter's state is left as it was.
    static void paint(QPainter& painter, const WidgetCardDisplayList& list, const QPointF& origin = {});
};

}  // namespace kelvo
