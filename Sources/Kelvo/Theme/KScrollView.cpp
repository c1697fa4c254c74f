/*
 * Sets up a scroll area with the overlay scroller style and a drag-scrolling helper that exists
 * only while that mode is on.
 */
#include "Kelvo/Theme/KScrollView.hpp"

#include "Kelvo/Theme/KThinScroller.hpp"
#include "Kelvo/Theme/MouseDragScrolling.hpp"
#include "Kelvo/Theme/OverlayScrollStyle.hpp"

namespace kelvo {

KScrollView::KScrollView(bool mouseDragScrolling, QWidget* content, QWidget* parent)
    : QScrollArea(parent), scroller_(OverlayScrollStyle::apply(this)) {
    setWidgetResizable(true);
    if (content) {
        // The content paints no background of its own, so what lies behind it can show through.
        content->setAutoFillBackground(false);
        setWidget(content);
    }
    setMouseDragScrolling(mouseDragScrolling);
}

void KScrollView::setMouseDragScrolling(bool enabled) {
    // Returning on an unchanged value keeps a second helper from being created beside the first.
    if (enabled == mouseDragScrolling()) return;
    if (enabled) {
        dragScrolling_ = new MouseDragScrolling(this);
    } else {
        delete dragScrolling_;
    }
}

}  // namespace kelvo
