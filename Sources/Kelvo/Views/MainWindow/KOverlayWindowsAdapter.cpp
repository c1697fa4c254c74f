/*
 * Forwards the window controller's calls to the overlay host's store and keeps no state of its
 * own, so each answer is the stack's current one.
 */
#include "Kelvo/Views/MainWindow/KOverlayWindowsAdapter.hpp"

#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"

namespace kelvo {

KOverlayWindowsAdapter::KOverlayWindowsAdapter(KOverlayHost& host, MainWindowController& controller)
    : OverlayWindows(&host), host_(host) {
    // The controller is given this adapter when a panel is mounted, not at construction.
    connect(&host, &KOverlayHost::panelMounted, this, [this, &controller] { controller.setOverlayWindows(this); });
}

void KOverlayWindowsAdapter::showWindows() { host_.store().showWindows(); }

void KOverlayWindowsAdapter::hideWindows() { host_.store().hideWindows(); }

int KOverlayWindowsAdapter::entryCount() const { return static_cast<int>(host_.store().entries().size()); }

void KOverlayWindowsAdapter::closeTop() {
    if (const auto top = host_.store().topID()) host_.store().dismiss(*top);
}

}  // namespace kelvo
