#include "Kelvo/Theme/Overlays/KFloatingWindow.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>

#include "Kelvo/Theme/Text/KComposingInput.hpp"

namespace kelvo {

KFloatingWindow::KFloatingWindow(QWidget* parentWindow)
    : QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Kelvo浮窗"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void KFloatingWindow::setAcceptsKeyboard(bool accepts) {
    acceptsKeyboard_ = accepts;
    // Toggling WindowDoesNotAcceptFocus would recreate the native window; this only stops a show from
    // activating it, and an activation that comes anyway is handed on.
    setAttribute(Qt::WA_ShowWithoutActivating, !accepts);
}

bool KFloatingWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !acceptsKeyboard_ && onRefusedActivation) {
        onRefusedActivation();
    }
    return QWidget::event(event);
}

void KFloatingWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Close)) {
        requestClose();
        return;
    }
    if (event->key() == Qt::Key_Escape && acceptsKeyboard_ && !KComposingInput::composing(QApplication::focusWidget())) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KFloatingWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    requestClose();
}

void KFloatingWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor the transparent corners would show black; the mask cuts them off.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void KFloatingWindow::requestClose() {
    if (onClose) onClose();
}

}  // namespace kelvo
