#pragma once

#include <memory>

#include <QPointer>

#include "Kelvo/Theme/Overlays/KFloatingWindowController.hpp"
#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"

namespace kelvo {

class KPanelRoot;

// Mounts one entry of the stack in a panel of its own: above its parent overlay's panel, else above
// the host's window; the content sees the host's environment with the overlay's values on top.
class KFloatingWindowBridge {
public:
    KFloatingWindowBridge(KOverlayStore& store, const KOverlayEntry& entry, QWidget* hostWindow);
    ~KFloatingWindowBridge();
    KFloatingWindowBridge(const KFloatingWindowBridge&) = delete;
    KFloatingWindowBridge& operator=(const KFloatingWindowBridge&) = delete;

    // Mounts on the first call, then follows `active`. Returns whether the panel was mounted just now.
    bool update(bool active);

private:
    void mount();

    QPointer<KOverlayStore> store_;
    UUID id_;
    std::optional<UUID> parent_;
    QString title_;
    QPointer<QWidget> content_;
    std::function<QRectF()> anchor_;
    QPointer<QWidget> hostWindow_;
    std::unique_ptr<KFloatingWindowController> controller_;
    QPointer<KPanelRoot> root_;
};

}  // namespace kelvo
