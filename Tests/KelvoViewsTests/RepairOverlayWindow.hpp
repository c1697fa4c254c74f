#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "ViewsHarness.hpp"

namespace kelvo::testing {

// A repair overlay shown in a window under an overlay host, which opens its confirmation.
struct RepairOverlayWindow {
    QWidget window;
    KOverlayHost* host = nullptr;
    QWidget* overlay = nullptr;

    void present(QWidget* view, QSize size) {
        overlay = view;
        host = new KOverlayHost(view);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.resize(size);
        window.show();
        settle();
    }

    // The confirmation open over the overlay; none while it is closed.
    KAlertContent* alert() const {
        if (host->store().entries().empty()) return nullptr;
        return host->store().window(host->store().entries().front().id)->findChild<KAlertContent*>();
    }
    // The empty state's title while it shows.
    QString emptyTitle() const {
        auto* title = overlay->findChild<KText*>(QStringLiteral("emptyTitle"));
        return title && title->isVisibleTo(overlay) ? title->text() : QString();
    }
};

}  // namespace kelvo::testing
