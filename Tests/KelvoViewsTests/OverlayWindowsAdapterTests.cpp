/*
 * Checks that the main window's controller hides and shows overlay panels together with the
 * window. The adapter registers with the controller once a sheet is presented and is forgotten
 * when its host is deleted. In between, the panels stay in the host's store even while they are
 * hidden.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Views/MainWindow/KOverlayWindowsAdapter.hpp"

namespace kelvo {
namespace {

// Handling events can post further ones, so a few rounds are run instead of one.
void settle() {
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

// Giving a parent id stacks the sheet on the one with that id.
KOverlayEntry sheet(std::optional<UUID> parent = std::nullopt) {
    auto* content = new QWidget;
    content->setFixedSize(200, 120);
    return {UUID::random(), parent, QStringLiteral("表"), content, [] {}, {}};
}

TEST(OverlayWindowsAdapterTests, TheControllerHidesAndShowsThePanelsWithTheMainWindowOnceOneIsMounted) {
    MainWindowController controller;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* host = new KOverlayHost(new QWidget);
    layout->addWidget(host);
    auto* adapter = new KOverlayWindowsAdapter(*host, controller);
    controller.setMainWindow(&window);
    window.resize(600, 400);
    window.show();
    settle();
    EXPECT_EQ(controller.overlayWindows(), nullptr);

    const KOverlayEntry lower = sheet();
    const KOverlayEntry upper = sheet(lower.id);
    host->store().present(lower);
    host->store().present(upper);
    settle();
    EXPECT_EQ(controller.overlayWindows(), adapter);
    EXPECT_EQ(adapter->entryCount(), 2);
    QWidget* lowerPanel = host->store().window(lower.id);
    QWidget* upperPanel = host->store().window(upper.id);
    ASSERT_TRUE(lowerPanel && upperPanel);

    controller.hideWindows();
    settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(lowerPanel->isVisible());
    EXPECT_FALSE(upperPanel->isVisible());
    // Hiding must not dismiss: both entries remain, so the same panels can come back.
    EXPECT_EQ(adapter->entryCount(), 2);

    controller.showExistingMain();
    settle();
    EXPECT_TRUE(lowerPanel->isVisible());
    EXPECT_TRUE(upperPanel->isVisible());
    // The topmost sheet gets the activation, not the main window that was asked to show.
    EXPECT_EQ(QApplication::activeWindow(), upperPanel);

    // The controller forgets the stack with its host.
    delete host;
    EXPECT_EQ(controller.overlayWindows(), nullptr);
}

}  // namespace
}  // namespace kelvo
