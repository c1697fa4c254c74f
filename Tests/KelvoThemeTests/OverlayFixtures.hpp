#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "KitFixtures.hpp"

namespace kelvo::testing {

// A shown main window whose content (a button beside whatever the test adds) sits in an overlay host.
struct HostedWindow {
    std::unique_ptr<QWidget> window = themedRoot(ThemeTokens::fallback());
    QWidget* content = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("按钮"), content);
    KOverlayHost* host = nullptr;

    explicit HostedWindow(bool show = true) {
        new QVBoxLayout(content);
        content->layout()->addWidget(button);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new KOverlayHost(content);
        layout->addWidget(host);
        window->setGeometry(100, 145, 760, 630);
        if (show) this->show();
    }

    void show() {
        window->show();
        settle();
    }

    KOverlayStore& store() const { return host->store(); }

    // Adds `trigger` to the content, presses it and gives the panel of the one overlay it opened;
    // none, with a failure recorded, when it opened none or several.
    QWidget* openFrom(QAbstractButton* trigger) {
        content->layout()->addWidget(trigger);
        settle();
        trigger->click();
        settle();
        EXPECT_EQ(store().entries().size(), 1u);
        if (store().entries().size() != 1) return nullptr;
        return store().window(store().entries().front().id);
    }

    // Lets queued work (mounting, resizing, deferred deletions) run.
    static void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
};

// A widget of a fixed size to stand as an overlay's content.
inline QWidget* sizedContent(int width, int height) {
    auto* content = new QWidget;
    content->setFixedSize(width, height);
    return content;
}

}  // namespace kelvo::testing
