/*
 * Ties one overlay entry of the store to a floating panel. The first successful update mounts the
 * panel: it finds the parent window, creates the controller, moves the content in, sets the
 * panel's environment and registers the window with the store. That same call then presents it,
 * while later ones only pass on the active state. The destructor undoes the registration and
 * closes the panel.
 */
#include "Kelvo/Theme/Overlays/KFloatingWindowBridge.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KFloatingWindowPlacement.hpp"
#include "Kelvo/Theme/Overlays/KPanelRoot.hpp"

namespace kelvo {
namespace {

// The screen area for windows; the parent's own frame when there is no screen at all.
QRectF visibleFrameFor(const QWidget* window, const QWidget* fallback) {
    // Prefers the window's own screen, so that an overlay opens on the monitor its parent is on.
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) return screen->availableGeometry();
    return fallback ? QRectF(fallback->frameGeometry()) : QRectF();
}

}  // namespace

KFloatingWindowBridge::KFloatingWindowBridge(KOverlayStore& store, const KOverlayEntry& entry, QWidget* hostWindow)
    : store_(&store), id_(entry.id), parent_(entry.parent), title_(entry.title), content_(entry.content),
      anchor_(entry.anchor), hostWindow_(hostWindow) {}

KFloatingWindowBridge::~KFloatingWindowBridge() {
    // Without a controller nothing was registered. The store forgets the window before it closes,
    // so it cannot hand out a closing panel.
    if (store_ && controller_) store_->removeWindow(id_);
    if (controller_) controller_->close();
}

// Returns true only for the call that created the panel. A mount that could not run leaves the
// controller empty, so the next update tries again.
bool KFloatingWindowBridge::update(bool active) {
    const bool mounting = !controller_;
    if (mounting) mount();
    if (!controller_) return false;
    // An inactive overlay's content is disabled as a whole and takes no input.
    if (content_) content_->setEnabled(active);
    controller_->update(active);
    if (mounting) {
        // The panel is shown only after its content and active state are set. Without an anchor
        // function it gets an empty rectangle.
        controller_->present(visibleFrameFor(controller_->window()->parentWidget(), hostWindow_), true,
                             anchor_ ? anchor_() : QRectF());
    }
    return mounting;
}

void KFloatingWindowBridge::mount() {
    if (!store_ || !hostWindow_ || !content_) return;
    // Falls back on the host window when the parent overlay has no window in the store.
    QWidget* parentWindow = parent_ ? store_->window(*parent_) : nullptr;
    if (!parentWindow) parentWindow = hostWindow_;
    // A first-level overlay keeps inside the main window; one opened from a panel may leave it.
    const QRectF visibleFrame = visibleFrameFor(parentWindow, parentWindow);
    const QSizeF available = parent_ ? KFloatingWindowPlacement::availableSize(visibleFrame)
                                     : KFloatingWindowPlacement::availableSize(visibleFrame, parentWindow->size());

    // The closures may outlive the store, so they hold a guarded pointer that turns null with it,
    // and a copy of the id instead of this bridge.
    QPointer<KOverlayStore> store = store_;
    const UUID id = id_;
    controller_ = std::make_unique<KFloatingWindowController>(parentWindow, [store, id] {
        // A close request counts only for the topmost overlay, so a panel below another stays
        // open.
        if (store && store->topID() == id) store->dismiss(id);
    });
    KFloatingWindow* panel = controller_->window();
    panel->setWindowTitle(title_);
    panel->onRefusedActivation = [store] {
        if (!store || !store->topID()) return;
        // An activation this panel refuses goes to the topmost overlay's window.
        if (QWidget* top = store->window(*store->topID())) top->activateWindow();
    };
    root_ = new KPanelRoot(content_);
    controller_->setRoot(root_);
    // After the content is in the panel, so that what it derives for itself follows the panel's value.
    KEnv::derive(panel, [store, id, available](KEnv& env) {
        env.overlayStore = store;
        env.overlayID = id;
        env.overlayAvailableSize = available;
        env.dismiss = [store, id] {
            if (store) store->dismiss(id);
        };
    });
    // From here on, overlays opened from this one can find the panel as their parent window.
    store_->setWindow(id_, panel);
}

}  // namespace kelvo
