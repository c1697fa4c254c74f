/*
 * Shares the height left after the reserve among the week rows and derives the density flags.
 */
#include "Kelvo/Views/Calendar/CalendarCellMetrics.hpp"

#include <algorithm>

namespace kelvo {

CalendarCellMetrics CalendarCellMetrics::make(qreal availableHeight, int rows) {
    CalendarCellMetrics metrics;
    // 408 and 5 rows give (408 - 138) / 5 = 54: compact, but not tight.
    const qreal share = rows > 0 ? (availableHeight - reservedHeight) / rows : maximumHeight;
    metrics.height = std::max(minimumHeight, std::min(maximumHeight, share));
    metrics.compact = metrics.height < compactBelow;
    metrics.tight = metrics.height < tightBelow;
    return metrics;
}

}  // namespace kelvo
