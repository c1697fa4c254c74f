/*
 * Lays out and paints the inside of a panel. A vertical layout stacks the drag strip and the
 * content, while the border is a sibling outside the layout that `resizeEvent` stretches over
 * both. Colours are read from the environment at each paint and not stored, so a repaint is enough
 * to pick up another theme.
 */
#include "Kelvo/Theme/Overlays/KPanelRoot.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KFloatingWindow.hpp"
#include "Kelvo/Theme/Overlays/KWindowDragHandle.hpp"

namespace kelvo {
namespace {

// Shared by the background and the border, so that both follow the same curve.
QPainterPath panelShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, KFloatingWindow::cornerRadius, KFloatingWindow::cornerRadius);
    return shape;
}

class DragStrip : public QWidget {
public:
    explicit DragStrip(QWidget* parent) : QWidget(parent), handle_(new KWindowDragHandle(this)) {
        setFixedHeight(KPanelRoot::dragStripHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The handle is in no layout; without this it would not cover the strip, and parts of it could
    // not be dragged.
    void resizeEvent(QResizeEvent*) override { handle_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), themeColor(env.theme, ThemeColorSlot::backgroundSecondary, env.dark));
        // Centred in the strip: at 300 wide and 22 high the capsule starts at (132, 9).
        const QRectF capsule((width() - 36) / 2.0, (height() - 4) / 2.0, 36, 4);
        painter.setOpacity(0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColor(env.theme, ThemeColorSlot::textTertiary, env.dark));
        painter.drawRoundedRect(capsule, 2, 2);
    }

private:
    KWindowDragHandle* handle_;
};

// Drawn over everything, so the content's own backgrounds cannot cover the edge.
class PanelBorder : public QWidget {
public:
    // The border covers the whole panel, so without this attribute it would take the clicks meant
    // for the content below.
    explicit PanelBorder(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themeColor(env.theme, ThemeColorSlot::divider, env.dark), 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-wide pen straddles its path; moving the path in by half keeps the full line inside
        // the widget instead of clipping its outer half.
        painter.drawPath(panelShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

}  // namespace

KPanelRoot::KPanelRoot(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), border_(nullptr) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DragStrip(this));
    // The alignment lets the content keep its own width, centred, where the panel is wider.
    layout->addWidget(content, 0, Qt::AlignHCenter);
    border_ = new PanelBorder(this);
    border_->raise();
}

void KPanelRoot::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(panelShape(QRectF(rect())), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

void KPanelRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    border_->setGeometry(rect());
    // Raised again in case a sibling added since construction lies above the border.
    border_->raise();
}

}  // namespace kelvo
