/*
 * Computes panel frames and content limits purely from its arguments and fixed margins, without
 * reading a window or screen. Both frame methods first cut the wanted size to the room there is
 * and only then clamp the position, because the clamp depends on the reduced size. The room itself
 * never drops below 1, even on a tiny screen.
 */
#include "Kelvo/Theme/Overlays/KFloatingWindowPlacement.hpp"

#include <algorithm>

namespace kelvo {

QRectF KFloatingWindowPlacement::initialFrame(const QSizeF& size, const QRectF& parent, const QRectF& visibleFrame) {
    const qreal w = std::min(size.width(), std::max<qreal>(visibleFrame.width() - 2 * margin, 1));
    const qreal h = std::min(size.height(), std::max<qreal>(visibleFrame.height() - 2 * margin, 1));
    const QPointF centre = parent.center();
    const qreal right = visibleFrame.x() + visibleFrame.width();
    const qreal bottom = visibleFrame.y() + visibleFrame.height();
    const qreal x = std::min(std::max(centre.x() - w / 2, visibleFrame.x() + margin), right - w - margin);
    const qreal y = std::max(std::min(centre.y() - h / 2, bottom - h - margin), visibleFrame.y() + margin);
    return {x, y, w, h};
}

QRectF KFloatingWindowPlacement::besideAnchor(const QSizeF& size, const QRectF& anchor, const QRectF& visibleFrame) {
    const qreal top = visibleFrame.y() + margin;
    const qreal bottom = visibleFrame.y() + visibleFrame.height() - margin;
    const qreal roomBelow = bottom - (anchor.bottom() + anchorGap);
    const qreal roomAbove = (anchor.top() - anchorGap) - top;
    // In a visible frame of 1000 by 800 at the origin, an anchor from 600 to 630 leaves 152 below
    // and 582 above, so a panel 300 high goes above, at y 294.
    const bool above = size.height() > roomBelow && roomAbove > roomBelow;
    const qreal w = std::min(size.width(), std::max<qreal>(visibleFrame.width() - 2 * margin, 1));
    const qreal h = std::min(size.height(), std::max<qreal>(above ? roomAbove : roomBelow, 1));
    const qreal right = visibleFrame.x() + visibleFrame.width() - margin;
    // The outer `max` lets the left margin win when both cannot hold, the reverse of
    // `initialFrame`.
    const qreal x = std::max(std::min(anchor.center().x() - w / 2, right - w), visibleFrame.x() + margin);
    const qreal y = above ? anchor.top() - anchorGap - h : anchor.bottom() + anchorGap;
    return {x, std::max(y, top), w, h};
}

QSizeF KFloatingWindowPlacement::availableSize(const QRectF& visibleFrame) {
    return {std::max<qreal>(visibleFrame.width() - 48, 1), std::max<qreal>(visibleFrame.height() - 70, 1)};
}

QSizeF KFloatingWindowPlacement::availableSize(const QRectF& visibleFrame, const QSizeF& mainWindow) {
    // Each dimension takes the smaller limit on its own: a 1920 by 1080 screen and an 800 by 1200
    // window give 752 by 1010.
    return availableSize(visibleFrame).boundedTo(availableSize(QRectF(QPointF(), mainWindow)));
}

}  // namespace kelvo
