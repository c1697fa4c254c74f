#include <gtest/gtest.h>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Editor/CropSession.hpp"
#include "KelvoCore/Editing/ImageCropMath.hpp"

namespace kelvo {
namespace {

QImage picture(int width, int height, QColor colour = Qt::gray) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A 1000 × 500 picture fitted to a 260-point viewport.
CropSession wide() {
    CropSession session(picture(1000, 500));
    session.fit(260);
    return session;
}

// Presses at the viewport's centre, moves by `by` and releases there.
void drag(CropSession& session, QPointF by) {
    const QPointF start(130, 130);
    session.press(start);
    session.move(start + by);
    session.release(start + by);
}

TEST(CropSessionTests, TheViewportAndPanelFollowTheAvailableHeight) {
    struct Case {
        const char* name;
        QSizeF available;
        double viewport;
        double panel;
    };
    const Case cases[] = {
        {"very little room", QSizeF(500, 120), 150, 190},
        {"300", QSizeF(500, 300), 150, 190},
        {"350", QSizeF(500, 350), 200, 240},
        {"410", QSizeF(500, 410), 260, 300},
        {"outside an overlay", KEnv::outside().overlayAvailableSize, 260, 300},
    };
    for (const Case& test : cases) {
        const double side = CropSession::viewportSide(test.available);
        EXPECT_EQ(side, test.viewport) << test.name;
        EXPECT_EQ(CropSession::panelWidth(side), test.panel) << test.name;
    }
}

TEST(CropSessionTests, AWidePictureFitsItsHeightAndPansOnlySidewaysWithinItsOverhang) {
    CropSession session = wide();
    EXPECT_DOUBLE_EQ(session.minScale(), 0.52);
    EXPECT_DOUBLE_EQ(session.scale(), 0.52);
    EXPECT_EQ(session.sliderValue(), 0);
    EXPECT_EQ(ImageCropMath::maxOffset(session.imageSize(), session.scale(), 260), (Size{130, 0}));
    EXPECT_EQ(session.cropRect(), (Rect{250, 0, 500, 500}));

    struct Case {
        QPointF drag;
        Size offset;
        Rect crop;
    };
    const Case cases[] = {
        {{200, 0}, {130, 0}, {0, 0, 500, 500}},
        {{-1000, 50}, {-130, 0}, {500, 0, 500, 500}},
        {{0, 80}, {0, 0}, {250, 0, 500, 500}},
    };
    for (const Case& test : cases) {
        CropSession dragged = wide();
        drag(dragged, test.drag);
        EXPECT_EQ(dragged.offset(), test.offset) << test.drag.x() << "," << test.drag.y();
        EXPECT_EQ(dragged.cropRect(), test.crop) << test.drag.x() << "," << test.drag.y();
        EXPECT_EQ(dragged.pixelRect(), QRect(static_cast<int>(test.crop.x), 0, 500, 500));
    }
}

TEST(CropSessionTests, TheSliderEndsAreExactAndZoomingBackOutPullsThePanIn) {
    CropSession session = wide();
    session.setSliderValue(CropSession::sliderSteps);
    EXPECT_EQ(session.scale(), 4 * session.minScale());
    EXPECT_EQ(session.sliderValue(), CropSession::sliderSteps);
    EXPECT_EQ(session.cropRect(), (Rect{437, 187, 126, 126}));

    session.setSliderValue(CropSession::sliderSteps / 2);
    EXPECT_DOUBLE_EQ(session.scale(), 2.5 * session.minScale());
    EXPECT_EQ(session.sliderValue(), CropSession::sliderSteps / 2);

    // Zoomed in, the picture may go far; zoomed out again, it is held so no backdrop shows.
    session.setSliderValue(CropSession::sliderSteps);
    drag(session, {-400, -200});
    EXPECT_EQ(session.offset(), (Size{-400, -200}));
    session.setSliderValue(0);
    EXPECT_EQ(session.scale(), session.minScale());
    EXPECT_EQ(session.offset(), (Size{-130, 0}));
    EXPECT_EQ(session.cropRect(), (Rect{500, 0, 500, 500}));
}

TEST(CropSessionTests, ADragStartsAfterTenPointsAndStopsAtTheEdge) {
    CropSession session = wide();
    session.press({100, 100});
    session.move({108, 100});
    EXPECT_FALSE(session.dragging());
    EXPECT_EQ(session.liveOffset(), (Size{0, 0}));
    session.release({108, 100});
    EXPECT_EQ(session.offset(), (Size{0, 0})) << "an 8-point drag moves nothing";

    session.press({100, 100});
    session.move({110, 100});
    EXPECT_TRUE(session.dragging());
    EXPECT_EQ(session.liveOffset(), (Size{10, 0})) << "the whole travel counts once the drag has started";
    session.move({900, 300});
    EXPECT_EQ(session.dragBase(), (Size{800, 200}));
    EXPECT_EQ(session.liveOffset(), (Size{130, 0})) << "stopped at the edge during the drag";
    const Size lastLive = session.liveOffset();
    session.release({900, 300});
    EXPECT_EQ(session.offset(), lastLive);
    EXPECT_EQ(session.dragBase(), (Size{0, 0}));

    // A later drag starts from the committed place.
    drag(session, {-30, 0});
    EXPECT_EQ(session.offset(), (Size{100, 0}));
}

TEST(CropSessionTests, ARefitResetsZoomAndPan) {
    CropSession session = wide();
    session.setSliderValue(CropSession::sliderSteps);
    drag(session, {-50, 20});
    session.fit(200);
    EXPECT_DOUBLE_EQ(session.minScale(), 0.4);
    EXPECT_EQ(session.scale(), session.minScale());
    EXPECT_EQ(session.offset(), (Size{0, 0}));
    EXPECT_EQ(session.viewport(), 200);
}

TEST(CropSessionTests, TheIconIs512SquareAndKeepsTheCornersColoursAndTransparency) {
    QImage quadrants(200, 200, QImage::Format_ARGB32);
    quadrants.fill(Qt::transparent);
    {
        QPainter painter(&quadrants);
        painter.fillRect(0, 0, 100, 100, Qt::red);
        painter.fillRect(100, 0, 100, 100, Qt::green);
        painter.fillRect(0, 100, 100, 100, Qt::blue);
    }
    CropSession session(quadrants);
    session.fit(260);
    const auto icon = session.render();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(512, 512));
    EXPECT_TRUE(icon->hasAlphaChannel());
    EXPECT_EQ(icon->pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(icon->pixelColor(501, 10), QColor(Qt::green));
    EXPECT_EQ(icon->pixelColor(10, 501), QColor(Qt::blue));
    EXPECT_EQ(icon->pixelColor(501, 501).alpha(), 0);
}

TEST(CropSessionTests, AFinerBitmapIsCutAtItsFullResolution) {
    // 400 × 400 pixels at 2 pixels a point: columns alternate red and blue, one pixel each.
    QImage stripes(400, 400, QImage::Format_ARGB32);
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 400; ++y) stripes.setPixelColor(x, y, x % 2 == 0 ? QColor(Qt::red) : QColor(Qt::blue));
    }
    stripes.setDevicePixelRatio(2);
    CropSession session(stripes);
    session.fit(260);
    EXPECT_DOUBLE_EQ(session.minScale(), 1.3) << "fitted by its 200-point size";
    EXPECT_EQ(session.pixelRect(), QRect(0, 0, 400, 400));

    session.setSliderValue(CropSession::sliderSteps);
    EXPECT_EQ(session.cropRect(), (Rect{75, 75, 50, 50}));
    EXPECT_EQ(session.pixelRect(), QRect(150, 150, 100, 100));
    const auto icon = session.render();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(512, 512));
    // Each bitmap column is 5.12 pixels wide in the icon; at point resolution one colour would remain.
    const QColor first = icon->pixelColor(2, 256);
    const QColor second = icon->pixelColor(7, 256);
    EXPECT_GT(first.red(), first.blue());
    EXPECT_GT(second.blue(), second.red());
}

TEST(CropSessionTests, ThePixelRectangleStaysInsideTheBitmapForUnevenRatios) {
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0, 2.7}) {
        QImage image = picture(301, 203);
        image.setDevicePixelRatio(ratio);
        for (const int step : {0, 3333, CropSession::sliderSteps}) {
            for (const QPointF by : {QPointF(0, 0), QPointF(-5000, -5000), QPointF(5000, 5000)}) {
                CropSession session(image);
                session.fit(260);
                session.setSliderValue(step);
                drag(session, by);
                const QRect pixels = session.pixelRect();
                EXPECT_FALSE(pixels.isEmpty()) << ratio << " " << step;
                EXPECT_TRUE(image.rect().contains(pixels)) << ratio << " " << step << " " << by.x();
                const auto icon = session.render();
                ASSERT_TRUE(icon.has_value());
                EXPECT_EQ(icon->pixelColor(511, 511), QColor(Qt::gray)) << "no empty edge at " << ratio;
            }
        }
    }
}

TEST(CropSessionTests, APictureWithoutAreaFitsAtOneAndRendersNothing) {
    for (const QImage& image : {QImage(), picture(0, 0)}) {
        CropSession session(image);
        session.fit(260);
        EXPECT_EQ(session.minScale(), 1);
        EXPECT_EQ(session.maxScale(), 4);
        EXPECT_EQ(session.render(), std::nullopt);
    }
}

}  // namespace
}  // namespace kelvo
