/*
 * Checks the arithmetic that places floating panels, then the controller that sizes a real one.
 * The placement functions take plain rectangles and sizes and return a frame or a size, so most
 * cases need no window. They share a margin of 12 to the visible frame. The last test follows a
 * controller from before it is presented to after, since resizing works only in between and a
 * second present has no effect.
 */
#include <gtest/gtest.h>

#include "Kelvo/Theme/Overlays/KFloatingWindowController.hpp"
#include "Kelvo/Theme/Overlays/KFloatingWindowPlacement.hpp"
#include "OverlayFixtures.hpp"

namespace kelvo {
namespace {

TEST(FloatingPlacementTests, ThePanelIsCentredOverItsParentAndKept12InsideTheVisibleFrame) {
    const QRectF visible(0, 0, 1440, 875);
    struct Case {
        QSizeF size;
        QRectF parent;
        QRectF expected;
    };
    // The first parent has its centre at (480, 460), giving 480 - 210 = 270 and 460 - 150 = 310.
    // Near the right edge x stops at 1440 - 12 - 420 = 1008, and near the bottom y stops at 875 -
    // 12 - 300 = 563. A panel too big for the frame is cut to 1440 - 24 by 875 - 24.
    const Case cases[] = {
        {{420, 300}, {100, 145, 760, 630}, {270, 310, 420, 300}},
        {{420, 300}, {1200, 145, 760, 630}, {1008, 310, 420, 300}},
        {{2000, 1000}, {100, 145, 760, 630}, {12, 12, 1416, 851}},
        {{420, 300}, {100, 800, 760, 630}, {270, 563, 420, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KFloatingWindowPlacement::initialFrame(c.size, c.parent, visible), c.expected) << c.expected.x();
    }
}

TEST(FloatingPlacementTests, APopoverOpensUnderItsTriggerOrAboveItWhereThereIsMoreRoom) {
    const QRectF visible(0, 0, 1440, 875);
    struct Case {
        const char* what;
        QSizeF size;
        QRectF anchor;
        QRectF expected;
    };
    // The gap to the trigger is 6: under it y is 100 + 24 + 6 = 130, above it 700 - 6 - 300 = 394.
    // The footer button has just 863 - 730 = 133 below, too little for 300. The panel of 2000 fits
    // on neither side and takes the larger, 863 - 130 = 733 against 82. Being under wins whenever
    // the panel fits there, even with 482 free above and 333 below.
    const Case cases[] = {
        {"under, centred", {240, 300}, {600, 100, 80, 24}, {520, 130, 240, 300}},
        {"a footer button: above", {240, 300}, {600, 700, 80, 24}, {520, 394, 240, 300}},
        {"by the right edge", {240, 300}, {1400, 100, 30, 24}, {1188, 130, 240, 300}},
        {"by the left edge", {240, 300}, {0, 100, 30, 24}, {12, 130, 240, 300}},
        {"taller than the screen: the larger side, cut", {240, 2000}, {600, 100, 80, 24}, {520, 130, 240, 733}},
        {"fits under though more room above", {240, 100}, {600, 500, 80, 24}, {520, 530, 240, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KFloatingWindowPlacement::besideAnchor(c.size, c.anchor, visible), c.expected) << c.what;
    }
}

TEST(FloatingPlacementTests, TheAvailableSizeLeaves48By70AndNeverLessThanOne) {
    EXPECT_EQ(KFloatingWindowPlacement::availableSize({0, 0, 1440, 875}), QSizeF(1392, 805));
    EXPECT_EQ(KFloatingWindowPlacement::availableSize({0, 0, 40, 60}), QSizeF(1, 1));
}

TEST(FloatingPlacementTests, OverTheMainWindowTheRoomAlsoKeepsTheMarginsInsideTheWindow) {
    struct Case {
        QSizeF window;
        QSizeF expected;
    };
    const QRectF visible{0, 0, 1440, 875};
    // Each side starts from the smaller of screen and window: 460 - 70 = 390, but a window 900
    // high is limited by the screen to 875 - 70 = 805. In the last case 30 - 48 and 40 - 70 are
    // negative and become 1.
    for (const Case& c : std::vector<Case>{
             {{640, 460}, {592, 390}},
             {{1440, 900}, {1392, 805}},
             {{2000, 300}, {1392, 230}},
             {{30, 40}, {1, 1}},
         }) {
        EXPECT_EQ(KFloatingWindowPlacement::availableSize(visible, c.window), c.expected) << c.window.width();
    }
}

TEST(FloatingPlacementTests, ResizingToFitIgnoresHalfAPointAndKeepsTheTopLeft) {
    testing::HostedWindow hosted;
    KFloatingWindowController controller(hosted.window.get(), [] {});
    controller.setRoot(testing::sizedContent(420, 300));

    // Before it is presented nothing moves.
    const QSize before = controller.window()->size();
    controller.resizeToFit({500, 500});
    EXPECT_EQ(controller.window()->size(), before);
    EXPECT_FALSE(controller.isPresented());

    controller.present({0, 0, 1440, 875}, true);
    testing::HostedWindow::settle();
    const QRect start = controller.window()->geometry();
    ASSERT_EQ(start.size(), QSize(420, 300));

    controller.resizeToFit({420.4, 300});
    EXPECT_EQ(controller.window()->geometry(), start);
    // A request with a side of 1 or less is dropped whole, so the 500 beside it has no effect
    // either.
    controller.resizeToFit({1, 500});
    controller.resizeToFit({500, 0.5});
    EXPECT_EQ(controller.window()->geometry(), start);

    // A change of 0.6 is over the half point, and 420.6 becomes 421 whole pixels.
    controller.resizeToFit({420.6, 250});
    EXPECT_EQ(controller.window()->geometry(), QRect(start.topLeft(), QSize(421, 250)));

    // A second present changes nothing.
    controller.present({0, 0, 100, 100}, true);
    EXPECT_EQ(controller.window()->geometry().topLeft(), start.topLeft());
}

}  // namespace
}  // namespace kelvo
