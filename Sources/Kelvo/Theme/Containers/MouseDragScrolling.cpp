/*
 * Turns left-button drags into scrolling through one event filter on the viewport and the widgets
 * below it. A press is swallowed and kept in press_; later moves either set the vertical scroll
 * bar or, when nothing can scroll, send the kept press on. A release clears press_ and, if no drag
 * began, replays press and release to the first target. While replaying_ is set the filter lets
 * mouse events pass, so it does not catch its own.
 */
#include "Kelvo/Theme/Containers/MouseDragScrolling.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

namespace kelvo {

MouseDragScrolling::MouseDragScrolling(QAbstractScrollArea* area) : QObject(area), area_(area) {
    watch(area->viewport());
}

MouseDragScrolling::~MouseDragScrolling() {
    // Switched off, or going with the area: only what still lives is let go.
    for (const QPointer<QObject>& object : watched_) {
        if (object) object->removeEventFilter(this);
    }
}

void MouseDragScrolling::watch(QObject* object) {
    // A child announced by ChildAdded may still be under construction, when little more than
    // isWidgetType() can be relied on. The recursion below takes in widgets that already have
    // children of their own.
    if (!object->isWidgetType()) return;
    object->installEventFilter(this);
    watched_.emplace_back(object);
    for (QObject* child : object->children()) watch(child);
}

// Null once the area is gone, and already while it is being destroyed: by then it is a plain widget
// whose children still send events on their way out.
QAbstractScrollArea* MouseDragScrolling::area() const {
    return qobject_cast<QAbstractScrollArea*>(area_.data());
}

bool MouseDragScrolling::contentTallerThanViewport() const {
    const QScrollBar* bar = area()->verticalScrollBar();
    return bar->maximum() - bar->minimum() > 1;
}

void MouseDragScrolling::replay(QWidget* target, QEvent::Type type, const QPoint& local, const QPoint& global,
                                Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    if (!target) return;
    // The button is the left one for both types, while `buttons` is the state after the event:
    // left for a press, none for a release.
    QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, modifiers);
    replaying_ = true;
    QApplication::sendEvent(target, &event);
    replaying_ = false;
}

bool MouseDragScrolling::eventFilter(QObject* watched, QEvent* event) {
    // Handled before the checks below, so that widgets created by a handler during a replay are
    // watched too.
    if (event->type() == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    QAbstractScrollArea* const area = this->area();
    if (replaying_ || !area) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || press_) return false;
        press_ = Press{widget, mouse->position().toPoint(), mouse->globalPosition().toPoint(), mouse->modifiers(),
                       area->verticalScrollBar()->value(), false};
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!press_) return false;
        const QPoint moved = mouse->globalPosition().toPoint() - press_->global;
        if (!press_->dragging) {
            // Both axes count towards the threshold. With a drag distance of 10, a move of 6
            // across and 4 down is still held back, and 6 across and 5 down goes on.
            if (moved.manhattanLength() <= QApplication::startDragDistance()) return true;
            if (!contentTallerThanViewport()) {
                // Nothing to scroll: the content gets its press now and the rest as it comes.
                const Press held = *press_;
                // With press_ cleared, the filter lets the following moves and the release
                // through, starting with this move, so the widget sees a whole sequence after its
                // press.
                press_.reset();
                replay(held.target, QEvent::MouseButtonPress, held.local, held.global, Qt::LeftButton, held.modifiers);
                return false;
            }
            // From here each position is worked out from the press, not from the last move, so no
            // error adds up: pressed at value 200 and moved 30 up, the bar goes to 230. The bar
            // itself limits the value to its range.
            press_->dragging = true;
        }
        // Only the vertical movement counts; the horizontal position stays.
        area->verticalScrollBar()->setValue(press_->valueAtPress - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!press_ || mouse->button() != Qt::LeftButton) return false;
        const Press held = *press_;
        press_.reset();
        if (held.dragging) return true;
        replay(held.target, QEvent::MouseButtonPress, held.local, held.global, Qt::LeftButton, held.modifiers);
        // The replayed press may have deleted the target, which clears the QPointer, so it is
        // tested again before mapping.
        const QPoint local = held.target ? held.target->mapFromGlobal(mouse->globalPosition().toPoint()) : QPoint();
        replay(held.target, QEvent::MouseButtonRelease, local, mouse->globalPosition().toPoint(), Qt::NoButton,
               mouse->modifiers());
        return true;
    }
    default:
        return false;
    }
}

}  // namespace kelvo
