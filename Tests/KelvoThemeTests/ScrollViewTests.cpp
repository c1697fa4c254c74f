/*
 * Checks the thin overlay scroller's geometry, colour and fading, and scrolling by dragging the
 * content with the mouse. Mouse events go to the native window and not to a widget, so Qt picks
 * the receiver and tracks the press as it does for real input. The content is one large button, so
 * a test can tell from its clicks whether a press ended as a click or turned into a drag. The
 * fading is polled with a time limit, and the ends of the range are checked again after a pause.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Containers/KThinScroller.hpp"
#include "Kelvo/Theme/Containers/OverlayScrollStyle.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::near;

// A scroll view 300 × 200 in a shown window, over content of the given height that is one button.
struct ScrollFixture {
    // With a content height of 1000 in a view of 200, the scroll range is 800.
    explicit ScrollFixture(int contentHeight, bool dragScrolling = true, bool dark = false)
        : root(testing::themedRoot(ThemeTokens::fallback(), dark)) {
        auto* content = new QWidget;
        content->setMinimumHeight(contentHeight);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("按钮"));
        // Lets the button fill the whole content, so a press at any point lands on it.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        view = new KScrollView(dragScrolling, content, root.get());
        view->setGeometry(0, 0, 300, 200);
        root->resize(300, 200);
        root->show();
        // Window events need an exposed window. A constructor cannot use ASSERT, which returns
        // from the function, so a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }

    int value() const { return view->verticalScrollBar()->value(); }
    // Null until the root has a native window, which showing it creates.
    QWindow* window() const { return root->windowHandle(); }

    // Points are in window coordinates. The release happens at the last point of the path, or at
    // the start when the path is empty.
    void drag(QPoint from, const std::vector<QPoint>& path) {
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        for (const QPoint& point : path) QTest::mouseMove(window(), point);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, path.empty() ? from : path.back());
    }

    // Owns the view and the button through Qt's parent chain; the raw pointers below dangle once
    // either widget is deleted.
    std::unique_ptr<QWidget> root;
    KScrollView* view;
    QPushButton* button;
};

TEST(ScrollViewTests, TheKnobIsFourWideTwoInsideTheEdgeWhiteWhenDarkBlackWhenLight) {
    for (const bool dark : {false, true}) {
        ScrollFixture fixture(1000, false, dark);
        KThinScroller* scroller = fixture.view->scroller();
        ASSERT_EQ(scroller->width(), 15);
        EXPECT_FALSE(fixture.view->verticalScrollBar()->isVisible());
        // Makes the knob visible first, as the snapshot below would otherwise miss it.
        scroller->flash();
        const QRectF knob = scroller->knobRect();
        // From the width of 15: two pixels inside the edge puts the right side at 13, and four
        // pixels of knob put the left at 9.
        EXPECT_EQ(knob.left(), 9);
        EXPECT_EQ(knob.right(), 13);
        // Page over range plus page: 200 of 1000.
        EXPECT_NEAR(knob.height(), 200.0 * 200 / 1000, 1);

        const QColor grey(128, 128, 128);
        const QImage image = testing::snapshot(*scroller, grey);
        const int row = static_cast<int>(knob.center().y());
        // At 0.32 over grey 128, white gives about 169 and black about 87.
        const QColor expected = testing::over(dark ? QColor(Qt::white) : QColor(Qt::black), 0.32, grey);
        // Columns 9 to 12 are the knob; 8 and 13 on either side must still show the plain grey.
        for (int x = 9; x < 13; ++x) EXPECT_TRUE(near(image.pixelColor(x, row), expected)) << x << " dark " << dark;
        EXPECT_EQ(image.pixelColor(8, row), grey);
        EXPECT_EQ(image.pixelColor(13, row), grey);
        // No track.
        EXPECT_EQ(image.pixelColor(11, static_cast<int>(knob.bottom()) + 5), grey);
    }
}

TEST(ScrollViewTests, TheScrollerFadesAboutASecondAfterScrolling) {
    ScrollFixture fixture(1000, false);
    KThinScroller* scroller = fixture.view->scroller();
    // The pointer entering the new window may have shown it already.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scroller->isShown(); }, 3000));
    // Moving the scroll bar from code is enough to show the scroller; no pointer or wheel is
    // involved.
    fixture.view->verticalScrollBar()->setValue(50);
    EXPECT_TRUE(scroller->isShown());
    // The 3000 ms are an upper limit for the wait, not the length of the fade.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scroller->isShown(); }, 3000));
    // Restyling again keeps the one scroller.
    EXPECT_EQ(OverlayScrollStyle::apply(fixture.view), scroller);
}

TEST(ScrollViewTests, ADragMovesTheContentPointForPointAndStopsAtEitherEnd) {
    ScrollFixture fixture(1000);
    QSignalSpy clicks(fixture.button, &QAbstractButton::clicked);
    fixture.drag({150, 150}, {{150, 140}, {150, 100}});
    // From y 150 to 100 is 50. The first step of 10 counts in full, so whatever distance it takes
    // to recognise a drag is not lost.
    EXPECT_EQ(fixture.value(), 50);

    // Aims far past the end: the value has to stop at the maximum.
    fixture.drag({150, 190}, {{150, 170}, {150, -3000}});
    EXPECT_EQ(fixture.value(), fixture.view->verticalScrollBar()->maximum());
    // Waits to see that nothing keeps moving or springs back after the release.
    QTest::qWait(500);
    EXPECT_EQ(fixture.value(), fixture.view->verticalScrollBar()->maximum());

    fixture.drag({150, 10}, {{150, 30}, {150, 3000}});
    EXPECT_EQ(fixture.value(), 0);
    QTest::qWait(500);
    EXPECT_EQ(fixture.value(), 0);
    // The first drag was released over the button it was pressed on, so only having become a drag
    // keeps it from clicking.
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ScrollViewTests, SidewaysMovementIsIgnored) {
    ScrollFixture fixture(1000);
    fixture.view->verticalScrollBar()->setValue(100);
    // The vertical position strays by at most one pixel from the start, hence the tolerance of 1
    // below.
    fixture.drag({150, 100}, {{170, 100}, {260, 101}, {20, 99}});
    EXPECT_NEAR(fixture.value(), 100, 1);
    EXPECT_EQ(fixture.view->horizontalScrollBar()->value(), 0);
}

TEST(ScrollViewTests, APressReleasedInPlaceClicksOnce) {
    ScrollFixture fixture(1000);
    QSignalSpy clicks(fixture.button, &QAbstractButton::clicked);
    QTest::mouseClick(fixture.window(), Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(fixture.value(), 0);
}

TEST(ScrollViewTests, ContentAtMostOneTallerDoesNotDragAndThePressClicks) {
    // A height of 201 in a view of 200 leaves a range of at most 1, too little to count as
    // scrollable.
    ScrollFixture fixture(201);
    ASSERT_LE(fixture.view->verticalScrollBar()->maximum(), 1);
    QSignalSpy clicks(fixture.button, &QAbstractButton::clicked);
    fixture.drag({150, 150}, {{150, 140}, {150, 120}});
    // The pointer moved 30 pixels but stayed on the button, so with no drag taking over, the
    // release is an ordinary click.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(fixture.value(), 0);
}

// While a scroll area is destroyed it is no longer a scroll area, yet its content still sends events
// on the way out (children removed); drag scrolling must not take it for one. Only the sanitizer
// build sees the mistake, as undefined behaviour.
TEST(ScrollViewTests, AViewWithDragScrollingGoesAwayInTheMiddleOfAPress) {
    ScrollFixture fixture(1000);
    // Leaves the button down, so the view is destroyed while a possible drag is still pending.
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, QPoint(150, 100));
    delete fixture.view;
    // The release arrives after its target is gone and must not reach the deleted view or button.
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(fixture.root->findChild<KScrollView*>(), nullptr);
}

TEST(ScrollViewTests, WithDragScrollingOffADragDoesNothing) {
    ScrollFixture fixture(1000, false);
    fixture.drag({150, 150}, {{150, 140}, {150, 50}});
    EXPECT_EQ(fixture.value(), 0);

    // Switched on later, and off again.
    fixture.view->setMouseDragScrolling(true);
    fixture.drag({150, 150}, {{150, 140}, {150, 100}});
    EXPECT_EQ(fixture.value(), 50);
    fixture.view->setMouseDragScrolling(false);
    fixture.drag({150, 150}, {{150, 140}, {150, 100}});
    // Still 50: switching off stops further drags but leaves the position already reached.
    EXPECT_EQ(fixture.value(), 50);
}

}  // namespace
}  // namespace kelvo
