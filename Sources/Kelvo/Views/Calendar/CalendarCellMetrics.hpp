#pragma once

#include <QtGlobal>

namespace kelvo {

// A day cell's height and the metrics that follow from it, for the room H above the legend and
// R week rows.
struct CalendarCellMetrics {
    static constexpr qreal reservedHeight = 138;
    static constexpr qreal minimumHeight = 50;
    static constexpr qreal maximumHeight = 112;
    static constexpr qreal compactBelow = 62;
    static constexpr qreal tightBelow = 54;

    qreal height = minimumHeight;
    bool compact = false;
    bool tight = false;

    static CalendarCellMetrics make(qreal availableHeight, int rows);

    // Around the cell's content.
    qreal padding() const { return tight ? 3 : compact ? 4 : 5; }
    // Between the top row and the occurrence rows.
    qreal spacing() const { return compact ? 1 : 3; }
    // The side of the frame the day number is centred in.
    qreal numberFrame() const { return tight ? 17 : 19; }
};

}  // namespace kelvo
