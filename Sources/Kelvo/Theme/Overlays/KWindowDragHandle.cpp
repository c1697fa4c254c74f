/*
 * A left press asks the platform window to start a system move; other buttons get QWidget's
 * handling.
 */
#include "Kelvo/Theme/Overlays/KWindowDragHandle.hpp"

#include <QMouseEvent>
#include <QWindow>

namespace kelvo {

KWindowDragHandle::KWindowDragHandle(QWidget* parent) : QWidget(parent) {
    registerFactory();
    setToolTip(QStringLiteral("按住此处拖动浮窗，可移到主窗口外"));
    setAccessibleName(QStringLiteral("浮窗拖动手柄"));
    setCursor(Qt::OpenHandCursor);
}

void KWindowDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // windowHandle() is null before the native window exists; the press is then accepted
        // without a drag.
        if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace kelvo
