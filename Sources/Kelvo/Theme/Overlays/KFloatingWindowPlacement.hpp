#pragma once

#include <QRectF>
#include <QSizeF>

namespace kelvo {

// Where a panel first goes, in screen coordinates with the origin at the top left.
class KFloatingWindowPlacement {
public:
    KFloatingWindowPlacement() = delete;

    static constexpr qreal margin = 12;

    // Centred over the parent, at most the visible size less 24 each way, kept 12 inside the visible
    // frame; where both edges cannot hold, the top and the right margins win.
    static QRectF initialFrame(const QSizeF& size, const QRectF& parent, const QRectF& visibleFrame);
    // A popover: centred under its anchor, `anchorGap` away, or above it where there is more room
    // above than below and the panel does not fit below; kept 12 inside the visible frame.
    static QRectF besideAnchor(const QSizeF& size, const QRectF& anchor, const QRectF& visibleFrame);
    static constexpr qreal anchorGap = 6;
    // The room an overlay's content may take on a screen of this visible frame.
    static QSizeF availableSize(const QRectF& visibleFrame);
    // The room of an overlay over the main window: the same margins, inside the window as well as
    // on the screen, so that a small window still shows around its dialogs.
    static QSizeF availableSize(const QRectF& visibleFrame, const QSizeF& mainWindow);
};

}  // namespace kelvo
