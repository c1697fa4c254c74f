/*
 * Keeps one panel window in step with its content and its parent window. `setRoot` puts the
 * content into the panel's layout and watches it, so it has to come before `present`, which takes
 * the first frame from the content's fitting size. After that a layout request from the content
 * ends in `resizeToFit`, and a move of the parent shifts the panel. `presented_` turns true once
 * and stays so; `close` nulls `window_`, and `update`, `present` and `resizeToFit` do nothing from
 * then on.
 */
#include "Kelvo/Theme/Overlays/KFloatingWindowController.hpp"

#include <cmath>

#include <QLayout>
#include <QMoveEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Kelvo/Theme/Overlays/KFloatingWindowPlacement.hpp"

namespace kelvo {

KFloatingWindowController::KFloatingWindowController(QWidget* parentWindow, std::function<void()> onClose)
    : parentWindow_(parentWindow), window_(new KFloatingWindow(parentWindow)) {
    window_->onClose = std::move(onClose);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    // By default the layout would impose the content's minimum size on the panel, and a frame that
    // placement had cut below it would not hold.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

KFloatingWindowController::~KFloatingWindowController() { close(); }

void KFloatingWindowController::setRoot(QWidget* root) {
    if (root_) root_->removeEventFilter(this);
    root_ = root;
    if (!root) return;
    window_->layout()->addWidget(root);
    root->installEventFilter(this);
}

void KFloatingWindowController::update(bool active) {
    const bool wasActive = active_;
    active_ = active;
    if (!window_) return;
    window_->setAcceptsKeyboard(active);
    if (!presented_) return;
    resizeToFit(fittingSize());
    // Only the step from inactive to active raises the panel; a repeated `update(true)` just
    // refits it. A step taken before `present` is remembered in `active_` and acted on there.
    if (active && !wasActive) {
        window_->raise();
        window_->activateWindow();
    }
}

QSizeF KFloatingWindowController::fittingSize() const {
    if (!root_) return {};
    if (QLayout* layout = root_->layout()) layout->activate();
    // A content of fixed size has no hint of its own.
    return root_->sizeHint().expandedTo(root_->minimumSize());
}

void KFloatingWindowController::resizeToFit(const QSizeF& size) {
    if (!presented_ || !window_ || size.width() <= 1 || size.height() <= 1) return;
    const QSize current = window_->size();
    // At 300 wide, a wish for 300.4 changes nothing while 300.6 gives 301; both dimensions must be
    // within the tolerance to skip.
    if (std::abs(current.width() - size.width()) <= resizeTolerance &&
        std::abs(current.height() - size.height()) <= resizeTolerance) {
        return;
    }
    const QPoint topLeft = window_->pos();
    window_->setGeometry(QRect(topLeft, QSize(static_cast<int>(std::lround(size.width())),
                                              static_cast<int>(std::lround(size.height())))));
}

void KFloatingWindowController::present(const QRectF& visibleFrame, bool show, const QRectF& anchor) {
    if (presented_ || !window_) return;
    const QRectF parentFrame = parentWindow_ ? QRectF(parentWindow_->frameGeometry()) : visibleFrame;
    const QRectF frame = anchor.isEmpty()
                             ? KFloatingWindowPlacement::initialFrame(fittingSize(), parentFrame, visibleFrame)
                             : KFloatingWindowPlacement::besideAnchor(fittingSize(), anchor, visibleFrame);
    window_->setGeometry(frame.toRect());
    // X11 does not move transient windows with their parent; the panel follows it itself.
    if (parentWindow_) parentWindow_->installEventFilter(this);
    presented_ = true;
    if (!show) return;
    window_->show();
    window_->raise();
    if (active_) window_->activateWindow();
}

void KFloatingWindowController::close() {
    if (parentWindow_) parentWindow_->removeEventFilter(this);
    if (!window_) return;
    // Cleared before hiding: the panel outlives this call until the event loop deletes it, and
    // must not call back into an owner already gone.
    window_->onClose = nullptr;
    window_->onRefusedActivation = nullptr;
    window_->hide();
    window_->deleteLater();
    window_ = nullptr;
}

bool KFloatingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWindow_ && event->type() == QEvent::Move && window_) {
        const auto* move = static_cast<QMoveEvent*>(event);
        // Adding the parent's shift keeps the panel's offset, wherever it has been dragged: a
        // parent going from (100, 100) to (130, 90) moves it by (30, -10).
        window_->move(window_->pos() + move->pos() - move->oldPos());
    } else if (watched == root_ && event->type() == QEvent::LayoutRequest) {
        // The request comes while the content lays itself out; its size is known on the next turn.
        QTimer::singleShot(0, this, [this] { resizeToFit(fittingSize()); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvo
