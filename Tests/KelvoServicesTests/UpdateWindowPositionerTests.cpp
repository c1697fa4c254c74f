/*
 * Checks when update windows are moved or hidden, using real widgets and a main window registered
 * with the window controller. prepareForPresentation opens a new round of positioning and centres
 * existing update windows, and positionIfNeeded then leaves a window alone once it has been placed
 * in that round.
 */
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "Kelvo/Services/Updates/UpdateWindowPositioner.hpp"
#include "KelvoPlatform/Updates/UpdateWindows.hpp"

namespace kelvo {
namespace {

class UpdateWindowPositionerTest : public ::testing::Test {
protected:
    UpdateWindowPositionerTest() {
        main.setGeometry(100, 200, 800, 600);
        main.show();
        windows.setMainWindow(&main);
    }

    // Uses the positioner's own geometry function, so these tests are about when a window moves
    // and not about the arithmetic.
    QPoint centred(QWidget& window) const {
        return UpdateWindowPositioner::centeredFrame(window.frameGeometry().size(), main.frameGeometry(),
                                                     main.screen()->availableGeometry())
            .topLeft();
    }

    QWidget main;
    MainWindowController windows;
    UpdateWindowPositioner positioner{windows};
};

TEST_F(UpdateWindowPositionerTest, CentresUpdateWindowsOnceUntilTheNextOffer) {
    UpdateMessageWindow update(QStringLiteral("Kelvo 已是最新版本。"));
    QDialog other;
    other.move(5, 5);

    positioner.prepareForPresentation();
    // An ordinary dialog is not an update window, so it keeps its place.
    positioner.positionIfNeeded(&other);

    EXPECT_EQ(update.pos(), centred(update));
    EXPECT_EQ(other.pos(), QPoint(5, 5));

    // Stands for the user dragging the window; it is respected until the next round begins.
    update.move(20, 30);
    positioner.positionIfNeeded(&update);
    EXPECT_EQ(update.pos(), QPoint(20, 30));

    positioner.prepareForPresentation();
    EXPECT_EQ(update.pos(), centred(update));
}

TEST_F(UpdateWindowPositionerTest, LeavesUpdateWindowsWhereTheyAreWhileTheMainWindowIsHidden) {
    UpdateMessageWindow update(QStringLiteral("Kelvo 已是最新版本。"));
    update.move(20, 30);
    main.hide();

    // With the main window hidden there is nothing to centre over. The placement is not used up,
    // so the later positionIfNeeded still centres the window.
    positioner.prepareForPresentation();
    EXPECT_EQ(update.pos(), QPoint(20, 30));

    main.show();
    positioner.positionIfNeeded(&update);
    EXPECT_EQ(update.pos(), centred(update));
}

TEST_F(UpdateWindowPositionerTest, HidesOnlyVisibleUpdateWindows) {
    UpdateMessageWindow update(QStringLiteral("Kelvo 已是最新版本。"));
    // The window exists but was never shown, so there is nothing to hide and the result is false.
    EXPECT_FALSE(positioner.hideUpdateWindows());

    update.show();
    EXPECT_TRUE(positioner.hideUpdateWindows());
    EXPECT_FALSE(update.isVisible());
    EXPECT_TRUE(main.isVisible());
}

}  // namespace
}  // namespace kelvo
