#pragma once

#include <optional>
#include <string>

#include <QPointF>

#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Model/EventIcon.hpp"

class QPainter;

namespace kelvo {

struct KEnv;

// The square icon of a day, painted by its host (so assistive technology never meets it): the custom
// image filling a rounded square (radius 0.28 × size), else a glyph in the accent colour on the soft
// accent, inset by `glyphInset` (0.19 × size without one).
struct KIconTile {
    std::optional<std::string> iconFile;
    CalendarKind calendarKind = CalendarKind::solar;
    std::optional<EventIcon> presetIcon;
    qreal size = 0;
    std::optional<std::string> symbol;
    std::optional<std::string> eventName;
    std::optional<qreal> glyphInset;

    qreal cornerRadius() const { return 0.28 * size; }
    qreal glyphSide() const;
    // The preset icon, else the symbol, else the icon the name suggests.
    std::string glyphID() const;

    void paint(QPainter& painter, const QPointF& topLeft, const KEnv& env) const;
};

}  // namespace kelvo
