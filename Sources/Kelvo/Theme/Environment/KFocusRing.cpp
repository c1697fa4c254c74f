/*
 * Draws a ring around the widget that got focus from the keyboard. One application-wide event
 * filter watches focus, visibility, parent and geometry changes; follow() creates the ring,
 * place() keeps it around its target and leave() drops it. At most one target is followed at a
 * time.
 */
#include "Kelvo/Theme/Environment/KFocusRing.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {
namespace {

constexpr qreal cornerRadius = 6;

// The QPointer turns null when the application object deletes the filter it owns, so no dangling
// pointer stays behind.
QPointer<KFocusRing>& instance() {
    static QPointer<KFocusRing> ring;
    return ring;
}

bool fromKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The drawn ring, in the accent of the widget it surrounds.
class RingView : public QWidget {
public:
    explicit RingView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        // The ring lies above its target, so mouse events have to pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    QPointer<QWidget> target;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!target) return;
        const KEnv& env = KEnv::of(target);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(themeColor(env.theme, ThemeColorSlot::accent, env.dark), KFocusRing::width));
        painter.setBrush(Qt::NoBrush);
        // A pen covers half its width on either side of the path; this inset keeps the outer half
        // inside the view.
        const qreal inset = KFocusRing::width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
    }
};

}  // namespace

void KFocusRing::install() {
    // Repeated calls do nothing once the filter exists; before there is an application, a later
    // call can still install it.
    if (instance() || !qApp) return;
    instance() = new KFocusRing(qApp);
    qApp->installEventFilter(instance());
}

QWidget* KFocusRing::shownRing() {
    KFocusRing* ring = instance();
    return ring && ring->target_ && ring->ring_ && ring->ring_->isVisible() ? ring->ring_.data() : nullptr;
}

QWidget* KFocusRing::target() { return instance() ? instance()->target_.data() : nullptr; }

bool KFocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // A window has no parent to hold the ring as a sibling, so its focus leaves the
            // present ring as it is.
            if (!widget || widget->isWindow() || widget == ring_) break;
            if (fromKeyboard(static_cast<QFocusEvent*>(event)->reason())) {
                follow(widget);
            } else {
                leave();
            }
            break;
        }
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::ParentChange:
            // After a parent change the ring would stay behind under the old parent, so it is
            // dropped rather than moved.
            if (watched == target_) leave();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == target_) place();
            break;
        default: break;
    }
    // False passes the event on; the filter only observes.
    return false;
}

void KFocusRing::follow(QWidget* widget) {
    leave();
    target_ = widget;
    // A sibling drawn above the widget: its own painting may fill every pixel it has.
    auto* view = new RingView(widget->parentWidget());
    view->target = widget;
    ring_ = view;
    place();
    view->show();
    view->raise();
}

void KFocusRing::place() {
    if (!target_ || !ring_) return;
    // Both geometries are in the common parent's coordinates, so moving an ancestor carries the
    // ring along without a call here.
    ring_->setGeometry(target_->geometry().adjusted(-outset, -outset, outset, outset));
}

void KFocusRing::leave() {
    target_ = nullptr;
    // Deletion waits for the event loop because this runs inside event delivery; clearing ring_ at
    // once keeps place() off the old view.
    if (ring_) ring_->deleteLater();
    ring_ = nullptr;
}

}  // namespace kelvo
