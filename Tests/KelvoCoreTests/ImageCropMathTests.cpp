#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "KelvoCore/Editing/ImageCropMath.hpp"

namespace kelvo {

void PrintTo(const Size& size, std::ostream* out) {
    *out << "(" << size.width << ", " << size.height << ")";
}

void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

const Size landscape{1000, 500};
constexpr double viewport = 200;

TEST(ImageCropMathTests, MinScaleMakesThePictureCoverTheViewport) {
    EXPECT_DOUBLE_EQ(ImageCropMath::minScale(landscape, viewport), 0.4);
    EXPECT_DOUBLE_EQ(ImageCropMath::minScale({500, 1000}, viewport), 0.4);
    EXPECT_DOUBLE_EQ(ImageCropMath::minScale({100, 100}, viewport), 2);
    EXPECT_EQ(ImageCropMath::minScale({0, 500}, viewport), 1);
    EXPECT_EQ(ImageCropMath::minScale({500, 0}, viewport), 1);
    EXPECT_EQ(ImageCropMath::minScale({-10, 500}, viewport), 1);
}

TEST(ImageCropMathTests, MaxOffsetIsTheOverhangOnEachAxis) {
    EXPECT_EQ(ImageCropMath::maxOffset(landscape, 0.4, viewport), (Size{100, 0}));
    EXPECT_EQ(ImageCropMath::maxOffset(landscape, 1, viewport), (Size{400, 150}));
    // Smaller than the viewport: no movement, never a negative limit.
    EXPECT_EQ(ImageCropMath::maxOffset(landscape, 0.1, viewport), (Size{0, 0}));
    EXPECT_EQ(ImageCropMath::maxOffset(landscape, nan, viewport), (Size{0, 0}));
}

TEST(ImageCropMathTests, ClampedOffsetStaysWithinTheOverhang) {
    const struct {
        Size offset;
        Size expected;
    } cases[] = {
        {{150, -30}, {100, 0}},
        {{-150, 30}, {-100, 0}},
        {{40, 0}, {40, 0}},
        {{infinity, -infinity}, {100, 0}},
        {{nan, nan}, {0, 0}},
    };
    for (const auto& [offset, expected] : cases) {
        EXPECT_EQ(ImageCropMath::clampedOffset(offset, landscape, 0.4, viewport), expected)
            << offset.width << ", " << offset.height;
    }
}

TEST(ImageCropMathTests, CropRectCutsThePixelsUnderTheViewport) {
    const struct {
        Size imageSize;
        double scale;
        Size offset;
        double viewport;
        Rect expected;
    } cases[] = {
        {landscape, 0.4, {0, 0}, viewport, {250, 0, 500, 500}},
        {landscape, 0.4, {100, 0}, viewport, {0, 0, 500, 500}},
        {landscape, 0.4, {-100, 0}, viewport, {500, 0, 500, 500}},
        // An unclamped drag never reaches the crop.
        {landscape, 0.4, {1000, -1000}, viewport, {0, 0, 500, 500}},
        // Zoomed in: a positive offset moves the square towards smaller picture coordinates.
        {landscape, 1, {0, 0}, viewport, {400, 150, 200, 200}},
        {landscape, 1, {50, -20}, viewport, {350, 170, 200, 200}},
        {landscape, 2, {0, 0}, viewport, {450, 200, 100, 100}},
        // Edges between pixels widen to whole pixels: 66.67 pixels from 466.67 become 466...534.
        {landscape, 3, {0, 0}, viewport, {466, 216, 68, 68}},
        // Dragged to the left edge, the origin comes out a hair below zero: widened to -1, pushed back to 0;
        // the square keeps the wider side and is pushed back inside on the other axis too.
        {{10, 10}, 1.5, {2.5, -2.5}, 10, {0, 2, 8, 8}},
        // A side of 333 pixels a hair too long widens one axis only; the crop stays square.
        {{333, 500}, 200.0 / 333, {0, 0}, viewport, {0, 83, 333, 333}},
    };
    for (const auto& [imageSize, scale, offset, side, expected] : cases) {
        EXPECT_EQ(ImageCropMath::cropRect(imageSize, scale, offset, side), expected)
            << "scale " << scale << ", offset " << offset.width << ", " << offset.height;
    }
}

TEST(ImageCropMathTests, CropRectTakesTheCoveringScaleForAnySmallerScale) {
    const Rect covering = ImageCropMath::cropRect(landscape, 0.4, {0, 0}, viewport);
    for (const double scale : {0.0, -1.0, 0.1, 0.399, nan, infinity, -infinity}) {
        EXPECT_EQ(ImageCropMath::cropRect(landscape, scale, {0, 0}, viewport), covering) << "scale " << scale;
    }
    // Dragged at scale 0: the drag is held at what the covering scale allows.
    EXPECT_EQ(ImageCropMath::cropRect(landscape, 0, {150, 0}, viewport), (Rect{0, 0, 500, 500}));
}

TEST(ImageCropMathTests, CropRectOfAPictureOrViewportWithoutAreaIsEmpty) {
    const struct {
        Size imageSize;
        double viewport;
    } cases[] = {
        {{0, 0}, viewport},    {{0, 500}, viewport},       {{1000, 0}, viewport}, {{-5, 500}, viewport},
        {{nan, 500}, viewport}, {{infinity, 500}, viewport}, {landscape, 0},        {landscape, -200},
        {landscape, nan},
    };
    for (const auto& [imageSize, side] : cases) {
        EXPECT_EQ(ImageCropMath::cropRect(imageSize, 1, {0, 0}, side), Rect{})
            << imageSize.width << " x " << imageSize.height << " in " << side;
    }
}

// Whatever the view hands in, the crop is whole pixels inside the picture: never NaN, infinite,
// negative or past the far edge, which would be undefined once converted to pixel integers.
TEST(ImageCropMathTests, CropRectNeverLeavesThePicture) {
    const Size sizes[] = {{1000, 500}, {333, 777}, {1, 1}, {3, 2}, {4096, 17}, {100.5, 99.25}, {2048, 2048}};
    const double scales[] = {0, 0.0001, 0.07, 0.3333333, 0.4, 1, 1.7, 3, 123.456, 1e9};
    const double drags[] = {0, 0.5, -0.5, 33.3, -77.7, 1e6, -1e6};
    const double viewports[] = {1, 199.5, 200, 512};
    for (const Size& imageSize : sizes) {
        for (const double side : viewports) {
            for (const double scale : scales) {
                for (const double dx : drags) {
                    for (const double dy : drags) {
                        const Rect crop = ImageCropMath::cropRect(imageSize, scale, {dx, dy}, side);
                        SCOPED_TRACE(::testing::Message() << imageSize.width << " x " << imageSize.height << " in "
                                                          << side << " at " << scale << " by " << dx << ", " << dy);
                        ASSERT_TRUE(std::isfinite(crop.x) && std::isfinite(crop.y) && std::isfinite(crop.width) &&
                                    std::isfinite(crop.height));
                        ASSERT_GE(crop.x, 0);
                        ASSERT_GE(crop.y, 0);
                        ASSERT_GE(crop.width, 0);
                        ASSERT_GE(crop.height, 0);
                        ASSERT_LE(crop.x + crop.width, imageSize.width);
                        ASSERT_LE(crop.y + crop.height, imageSize.height);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelvo
