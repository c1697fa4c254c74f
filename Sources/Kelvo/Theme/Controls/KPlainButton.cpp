/*
 * Turns a content widget, or a subclass's own painting, into a clickable button. The content is
 * kept at the button's full size by setContent() and resizeEvent(), and its size hints become the
 * button's. Press and release signals both lead to applyContentOpacity(), which asks the virtual
 * contentOpacity() for the fade.
 */
#include "Kelvo/Theme/Controls/KPlainButton.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainterPath>

namespace kelvo {

KPlainButton::KPlainButton(QWidget* parent) : QAbstractButton(parent) {
    // Dragging the pointer off a held button emits released and dragging back emits pressed, so
    // the fade follows the pointer too.
    connect(this, &QAbstractButton::pressed, this, &KPlainButton::applyContentOpacity);
    connect(this, &QAbstractButton::released, this, &KPlainButton::applyContentOpacity);
}

void KPlainButton::setContent(QWidget* content) {
    // Deferred deletion keeps the old widget alive until control returns to the event loop, in
    // case the call comes from one of its own handlers.
    if (content_) content_->deleteLater();
    content_ = content;
    if (!content) return;
    content->setParent(this);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setGeometry(rect());
    content->show();
    updateGeometry();
}

QSize KPlainButton::sizeHint() const { return content_ ? content_->sizeHint() : QSize(0, 0); }

QSize KPlainButton::minimumSizeHint() const { return content_ ? content_->minimumSizeHint() : QSize(0, 0); }

qreal KPlainButton::contentOpacity() const { return isDown() ? pressedOpacity : 1.0; }

bool KPlainButton::event(QEvent* event) {
    // The content lies in no layout, so a change of its size reaches the button only as this request;
    // passing it on lets the button's own layout make room for a longer title.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QAbstractButton::event(event);
}

// QAbstractButton leaves painting pure virtual; the empty body makes the class usable with a
// content widget alone.
void KPlainButton::paintEvent(QPaintEvent*) {}

void KPlainButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
}

bool KPlainButton::hitButton(const QPoint& position) const {
    if (!rect().contains(position)) return false;
    if (hitCornerRadius_ <= 0) return true;
    QPainterPath shape;
    // With a radius of 10, pixel (0, 0) is tested at (0.5, 0.5), about 13.4 from the corner's
    // centre at (10, 10), and so misses.
    shape.addRoundedRect(QRectF(rect()), hitCornerRadius_, hitCornerRadius_);
    // The pixel's centre decides.
    return shape.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void KPlainButton::applyContentOpacity() {
    if (!content_) return;
    const qreal opacity = contentOpacity();
    if (opacity >= 1) {
        // The widget owns its effect and deletes it on replacement, so the effect of the last
        // press needs no cleanup and a new one is made below.
        content_->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(content_);
    effect->setOpacity(opacity);
    content_->setGraphicsEffect(effect);
}

}  // namespace kelvo
