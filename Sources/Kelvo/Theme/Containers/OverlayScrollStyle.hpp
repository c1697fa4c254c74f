#pragma once

class QAbstractScrollArea;

namespace kelvo {

class KThinScroller;

// Restyles any scroll area the kit's way: no scroll bars of the platform, no frame, no viewport
// background, and one KThinScroller over the right edge. Applying it again changes nothing.
class OverlayScrollStyle {
public:
    OverlayScrollStyle() = delete;

    static KThinScroller* apply(QAbstractScrollArea* area);
    static KThinScroller* scrollerOf(const QAbstractScrollArea* area);
};

}  // namespace kelvo
