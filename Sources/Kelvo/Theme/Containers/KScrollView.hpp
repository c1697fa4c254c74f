#pragma once

#include <QPointer>
#include <QScrollArea>

#include "Kelvo/Theme/Containers/MouseDragScrolling.hpp"

namespace kelvo {

class KThinScroller;

// The kit's vertical scroll view: the content as wide as the view, no platform scroll bars, no
// background, a thin overlay scroller, and on request scrolling by dragging the content.
class KScrollView : public QScrollArea {
    Q_OBJECT

public:
    KScrollView(bool mouseDragScrolling, QWidget* content, QWidget* parent = nullptr);

    void setMouseDragScrolling(bool enabled);
    bool mouseDragScrolling() const { return dragScrolling_ != nullptr; }
    KThinScroller* scroller() const { return scroller_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KThinScroller* scroller_;
    QPointer<MouseDragScrolling> dragScrolling_;
};

}  // namespace kelvo
