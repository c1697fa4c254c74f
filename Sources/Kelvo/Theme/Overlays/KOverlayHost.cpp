/*
 * Turns changes of the overlay stack into panels on the screen. The store's `entriesChanged` runs
 * `sync`, which disables and dims the content, drops the bridges of departed entries, creates
 * those of new ones and makes the last entry's panel the active one. An event filter on the
 * enclosing window supplies the rest: its showing triggers another `sync`, its minimising and
 * restoring hide and show the panels, and its closing empties the stack. `watchWindow` keeps that
 * filter on the right window when the host is reparented.
 */
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"

#include <set>

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "Kelvo/Theme/Environment/KEnv.hpp"

namespace kelvo {
namespace {

// Black at 0.24 over the whole content, taking every click and doing nothing with it.
class DimmingLayer : public QWidget {
public:
    explicit DimmingLayer(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // 255 * 0.24 is 61.2, so the alpha is 61.
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * KOverlayHost::dimmingOpacity)));
    }
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
};

}  // namespace

KOverlayHost::KOverlayHost(QWidget* content, QWidget* parent)
    : QWidget(parent), store_(new KOverlayStore(this)), content_(content), dimming_(new DimmingLayer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    dimming_->hide();
    QPointer<KOverlayStore> store = store_;
    // The closure holds a guarded pointer, so an environment derived after the store is gone gets
    // null instead of a dangling address.
    KEnv::derive(this, [store](KEnv& env) { env.overlayStore = store; });
    connect(store_, &KOverlayStore::entriesChanged, this, &KOverlayHost::sync);
}

KOverlayHost::~KOverlayHost() {
    // Cut first, so that nothing the bridges do while they are destroyed can start a `sync` on a
    // host half torn down.
    disconnect(store_, nullptr, this, nullptr);
    bridges_.clear();
}

bool KOverlayHost::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
    return QWidget::event(event);
}

void KOverlayHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dimming_->setGeometry(rect());
}

void KOverlayHost::watchWindow() {
    QWidget* current = window();
    if (current == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = current;
    current->installEventFilter(this);
}

bool KOverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watchedWindow_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        dismissAll();
        break;
    case QEvent::Show:
        // A panel waits for its window to be on the screen.
        QMetaObject::invokeMethod(this, &KOverlayHost::sync, Qt::QueuedConnection);
        break;
    case QEvent::WindowActivate:
        // The main window is disabled under its overlays: activating it brings them back above it,
        // the top one taking the keyboard (a bare X server has no window manager to keep them up).
        if (!store_->entries().empty()) {
            QMetaObject::invokeMethod(store_, &KOverlayStore::showWindows, Qt::QueuedConnection);
        }
        break;
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool minimised = watchedWindow_->windowState() & Qt::WindowMinimized;
        if (minimised) {
            store_->hideWindows();
        } else if (change->oldState() & Qt::WindowMinimized) {
            // Only a return from the minimised state shows the panels; other changes, such as
            // maximising, leave them as they are.
            store_->showWindows();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Looks at the front afresh on each turn, since one `dismiss` takes descendants along and its
// callbacks may change the stack again.
void KOverlayHost::dismissAll() {
    while (!store_->entries().empty()) store_->dismiss(store_->entries().front().id);
}

void KOverlayHost::sync() {
    const auto& entries = store_->entries();
    const bool open = !entries.empty();
    content_->setEnabled(!open);
    dimming_->setVisible(open);
    if (open) dimming_->raise();

    std::set<UUID> present;
    for (const KOverlayEntry& entry : entries) present.insert(entry.id);
    std::erase_if(bridges_, [&](const auto& bridge) { return !present.contains(bridge.first); });

    QWidget* hostWindow = window();
    const bool windowShown = hostWindow->isVisible();
    bool mounted = false;
    // Stack order matters: a parent comes before its children, so its panel is mounted by the time
    // theirs go above it.
    for (const KOverlayEntry& entry : entries) {
        auto& bridge = bridges_[entry.id];
        if (!bridge) bridge = std::make_unique<KFloatingWindowBridge>(*store_, entry, hostWindow);
        // While the window is hidden the bridges exist but stay unmounted; the `sync` queued by
        // its Show event mounts them.
        if (windowShown && bridge->update(entry.id == entries.back().id)) mounted = true;
    }
    // Sent once per pass, however many panels were mounted, and after the loop, so a receiver that
    // changes the stack does not disturb the iteration.
    if (mounted) emit panelMounted();
}

}  // namespace kelvo
