/*
 * Draws a knob over the right edge of a scroll area, placed from the area's vertical scroll bar,
 * which alone holds the scroll position. A value change or the pointer entering leads to flash(),
 * which shows the knob, lets the widget take the mouse and starts a timer. When that runs out with
 * neither hover nor drag, the knob is hidden and the mouse passes through again. Dragging writes
 * only to the bar, whose valueChanged signal then repaints the knob.
 */
#include "Kelvo/Theme/Containers/KThinScroller.hpp"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"

namespace kelvo {

KThinScroller::KThinScroller(QAbstractScrollArea* area) : QWidget(area), area_(area) {
    setObjectName(QStringLiteral("kelvo-thin-scroller"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    fade_.setSingleShot(true);
    fade_.setInterval(visibleMilliseconds);
    connect(&fade_, &QTimer::timeout, this, [this] {
        // Stays while the pointer rests on it or a drag runs.
        if (hovered_ || grip_) return;
        hideNow();
    });
    connect(bar(), &QScrollBar::valueChanged, this, &KThinScroller::flash);
    connect(bar(), &QScrollBar::rangeChanged, this, [this] { update(); });
    area->installEventFilter(this);
    // Both are watched because the viewport's geometry, which placeInArea() copies, can change
    // without the area being resized.
    area->viewport()->installEventFilter(this);
    placeInArea();
    show();
    raise();
}

QScrollBar* KThinScroller::bar() const { return area_->verticalScrollBar(); }

void KThinScroller::placeInArea() {
    if (!area_) return;
    const QRect viewport = area_->viewport()->geometry();
    // QRect::right() is left + width - 1, hence the added 1: a viewport 300 wide at x 0 has right
    // 299, and the scroller covers 285 to 300.
    setGeometry(viewport.right() + 1 - thickness, viewport.top(), thickness, viewport.height());
    raise();
}

QRectF KThinScroller::knobRect() const {
    const QScrollBar* scrollBar = bar();
    const qreal range = scrollBar->maximum() - scrollBar->minimum();
    if (range <= 0 || height() <= 0) return {};
    const qreal page = scrollBar->pageStep();
    const qreal track = height();
    // The knob takes the share of the track that the page has of the whole content. With a track
    // and page of 400 and a range of 1200 it is 400 * 400 / 1600 = 100 long, and value 600 puts it
    // at 0.5 * 300 = 150. The outer min keeps it inside a track shorter than the minimum length.
    const qreal length = std::min(track, std::max(minimumKnobLength, track * page / (range + page)));
    const qreal position = (scrollBar->value() - scrollBar->minimum()) / range * (track - length);
    return {width() - knobInset - knobWidth, position, knobWidth, length};
}

void KThinScroller::flash() {
    if (knobRect().isEmpty()) return;
    shown_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    update();
    // Starting a running timer restarts it, so continuous scrolling keeps putting the fade off.
    fade_.start();
}

void KThinScroller::hideNow() {
    shown_ = false;
    // Faded, it lets every press through to the content.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    update();
}

void KThinScroller::paintEvent(QPaintEvent*) {
    const QRectF knob = knobRect();
    if (!shown_ || knob.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = KEnv::of(this).dark ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(static_cast<float>(knobAlpha));
    fillRoundedRect(painter, knob, knobRadius, color);
}

void KThinScroller::mousePressEvent(QMouseEvent* event) {
    const QRectF knob = knobRect();
    if (event->button() != Qt::LeftButton || knob.isEmpty()) return;
    // A press beside the knob first brings the knob's middle under the pointer.
    grip_ = knob.contains(QPointF(knob.center().x(), event->position().y())) ? event->position().y() - knob.top()
                                                                              : knob.height() / 2;
    mouseMoveEvent(event);
}

void KThinScroller::mouseMoveEvent(QMouseEvent* event) {
    if (!grip_) return;
    const QRectF knob = knobRect();
    const qreal travel = height() - knob.height();
    QScrollBar* scrollBar = bar();
    if (travel <= 0) return;
    // The grip is taken off first, so the knob keeps its place under the pointer. With a height of
    // 400 and a knob of 100, a press at 300 beside it grips at 50: 250 / 300 of a range of 1200
    // gives value 1000.
    const qreal fraction = std::clamp((event->position().y() - *grip_) / travel, 0.0, 1.0);
    scrollBar->setValue(scrollBar->minimum() +
                        static_cast<int>(std::round(fraction * (scrollBar->maximum() - scrollBar->minimum()))));
}

void KThinScroller::mouseReleaseEvent(QMouseEvent*) {
    grip_.reset();
    // A timeout during the drag did nothing and the timer is single-shot, so it must be started
    // again here or the knob would stay.
    fade_.start();
}

void KThinScroller::enterEvent(QEnterEvent*) {
    hovered_ = true;
    flash();
}

void KThinScroller::leaveEvent(QEvent*) {
    hovered_ = false;
    fade_.start();
}

bool KThinScroller::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == area_ || (area_ && watched == area_->viewport())) placeInArea();
        break;
    case QEvent::Enter:
        if (area_ && watched == area_->viewport()) flash();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kelvo
