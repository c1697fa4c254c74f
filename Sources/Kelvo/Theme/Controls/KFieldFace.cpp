/*
 * Fills and outlines one rounded rectangle in the theme's colours. It opens its own QPainter, so
 * call it from the widget's paint event while no other painter is active on the widget.
 */
#include "Kelvo/Theme/Controls/KFieldFace.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

void paintFieldFace(QWidget& widget, qreal cornerRadius) {
    const KEnv& env = KEnv::of(&widget);
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, so the one-point outline falls on whole pixels.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // Filled first, so that the outline lies over the edge.
    painter.fillPath(shape, themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
    painter.setPen(QPen(themeColor(env.theme, ThemeColorSlot::divider, env.dark), 1));
    painter.drawPath(shape);
}

}  // namespace kelvo
