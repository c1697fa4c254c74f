/*
 * Strips a scroll area of platform bars, frame and background and gives it one scroller, which is
 * looked up first so that a repeated call returns the same one.
 */
#include "Kelvo/Theme/Containers/OverlayScrollStyle.hpp"

#include <QAbstractScrollArea>

#include "Kelvo/Theme/Containers/KThinScroller.hpp"

namespace kelvo {

KThinScroller* OverlayScrollStyle::scrollerOf(const QAbstractScrollArea* area) {
    // Direct children only, so the scroller of an area nested in the content is not found.
    return area->findChild<KThinScroller*>(QString(), Qt::FindDirectChildrenOnly);
}

KThinScroller* OverlayScrollStyle::apply(QAbstractScrollArea* area) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    if (KThinScroller* existing = scrollerOf(area)) return existing;
    return new KThinScroller(area);
}

}  // namespace kelvo
