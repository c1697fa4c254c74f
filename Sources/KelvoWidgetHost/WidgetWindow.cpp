/*
 * Shows one placed widget and turns mouse input into calls on the host. The window keeps only its
 * id and the state of a press; family, entry and scheme are asked from the host whenever they are
 * needed, so it holds no copy that could go stale. The host owns the window and must outlive it.
 */
#include "WidgetWindow.hpp"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "DesktopCompositor.hpp"
#include "WidgetHost.hpp"

namespace kelvo {

WidgetWindow::WidgetWindow(WidgetHost& host, QString id)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint),
      host_(host),
      id_(std::move(id)) {
    setObjectName(QStringLiteral("widget-") + id_);
    setAttribute(Qt::WA_TranslucentBackground);
}

// WidgetHost::click uses these sizes for hit testing too, so painting and clicking agree on the
// layout.
QSizeF WidgetWindow::familySize(WidgetBundle::Family family) {
    switch (family) {
    case WidgetBundle::Family::small: return {164, 164};
    case WidgetBundle::Family::medium: return {328, 164};
    case WidgetBundle::Family::large: return {328, 344};
    }
    return {164, 164};
}

void WidgetWindow::resizeToFamily() {
    for (const PlacedWidget& widget : host_.placedWidgets()) {
        if (widget.id != id_) continue;
        setFixedSize(familySize(widget.family).toSize());
    }
    // The mask is cut from rect(), so it has to follow the resize and be made again at each change
    // of size.
    if (DesktopCompositor::windowsNeedShapeMask()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}

void WidgetWindow::paintEvent(QPaintEvent*) {
    const auto entry = host_.currentEntry(id_);
    // Without an entry nothing is drawn and the window stays transparent.
    if (!entry) return;
    for (const PlacedWidget& widget : host_.placedWidgets()) {
        if (widget.id != id_) continue;
        WidgetBundle* bundle = host_.bundle(widget.bundle);
        if (!bundle) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        // The bundle paints the full rectangle; the clip rounds its corners smoothly, which a mask
        // of whole pixels cannot.
        painter.setClipPath(shape);
        bundle->paint(widget.kind, *entry, widget.family, host_.scheme(), painter, QRectF(rect()));
    }
}

void WidgetWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    pressWindow_ = pos();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    // Measured in global coordinates, because the window moves under the pointer and local ones
    // would shift with it.
    const QPoint travel = event->globalPosition().toPoint() - pressGlobal_;
    // Travel of (2, 1) adds up to 3 and is still a click; (3, 1) makes 4 and starts a drag. Once
    // started, it stays a drag even if the pointer comes back.
    if (!dragging_ && travel.manhattanLength() < clickTravel) return;
    dragging_ = true;
    move(pressWindow_ + travel);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (dragging_) {
        // The host hears of the move only at the end, so a drag saves the placements once.
        host_.moveWidget(id_, pos());
    } else {
        host_.click(id_, event->position());
    }
}

// The menu deletes itself on closing, so a caller must not keep the pointer after that. If the
// host no longer knows the id, the default widget has no descriptor and only adding and removing
// are offered.
QMenu* WidgetWindow::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PlacedWidget widget;
    for (const PlacedWidget& placed : host_.placedWidgets()) {
        if (placed.id == id_) widget = placed;
    }
    const auto descriptor = host_.descriptor(widget);
    // The actions capture the host and a copy of the id, not this window.
    const QString id = id_;
    WidgetHost* host = &host_;
    if (descriptor && !descriptor->schema.parameters.isEmpty()) {
        menu->addAction(QStringLiteral("编辑小组件"), host, [host, id] { emit host->editRequested(id); });
    }
    menu->addAction(QStringLiteral("添加小组件…"), host, [host] { emit host->galleryRequested(); });
    if (descriptor) {
        menu->addSeparator();
        const std::pair<WidgetBundle::Family, QString> families[] = {
            {WidgetBundle::Family::small, QStringLiteral("小")},
            {WidgetBundle::Family::medium, QStringLiteral("中")},
            {WidgetBundle::Family::large, QStringLiteral("大")},
        };
        for (const auto& [family, title] : families) {
            if (!descriptor->families.contains(family)) continue;
            QAction* action = menu->addAction(title, host, [host, id, family = family] { host->setFamily(id, family); });
            action->setCheckable(true);
            action->setChecked(widget.family == family);
        }
    }
    menu->addSeparator();
    // Removing deletes this window: leave the menu's handler first.
    menu->addAction(QStringLiteral("移除小组件"), host,
                    [host, id] { QMetaObject::invokeMethod(host, [host, id] { host->removeWidget(id); }, Qt::QueuedConnection); });
    return menu;
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event) { buildMenu()->popup(event->globalPos()); }

}  // namespace kelvo
