#include "Kelvo/Theme/Containers/KScrollView.hpp"

#include "Kelvo/Theme/Containers/KThinScroller.hpp"
#include "Kelvo/Theme/Containers/MouseDragScrolling.hpp"
#include "Kelvo/Theme/Containers/OverlayScrollStyle.hpp"

namespace kelvo {

KScrollView::KScrollView(bool mouseDragScrolling, QWidget* content, QWidget* parent)
    : QScrollArea(parent), scroller_(OverlayScrollStyle::apply(this)) {
    setWidgetResizable(true);
    if (content) {
        setWidget(content);
        // QScrollArea fills the content's background; the kit's scroll view draws none.
        content->setAutoFillBackground(false);
    }
    setMouseDragScrolling(mouseDragScrolling);
}

void KScrollView::resizeEvent(QResizeEvent* event) {
    // Vertical only: the content is exactly as wide as the view, never wider.
    if (widget()) widget()->setFixedWidth(viewport()->width());
    QScrollArea::resizeEvent(event);
}

void KScrollView::setMouseDragScrolling(bool enabled) {
    if (enabled == mouseDragScrolling()) return;
    if (enabled) {
        dragScrolling_ = new MouseDragScrolling(this);
    } else {
        delete dragScrolling_;
    }
}

}  // namespace kelvo
