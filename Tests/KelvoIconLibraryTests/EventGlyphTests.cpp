/*
 * Checks the drawing of an event's icon as a square, tinted glyph, either into an image of its own
 * or onto a painter. Most checks work on pixels: how many are covered, in what colour, and whether
 * two renderings have equal alpha. Unknown ids fall back to the calendar, and an image is still
 * returned, fully transparent, when that is not listed either.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "BundleFixture.hpp"
#include "GlyphPixels.hpp"
#include "KelvoIconLibrary/EventGlyph.hpp"

namespace kelvo {
namespace {

// Drops the colour, so that renderings in different tints can be compared by shape.
QImage alphaOf(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

TEST(EventGlyphTests, DrawsTheGlyphInTheGivenColour) {
    const EventGlyph glyph{"birthday", 40};
    const QColor red(0xD9, 0x4F, 0x3D);
    const QColor blue(0x2F, 0x6F, 0xD6);
    const QImage inRed = glyph.image(red);
    const QImage inBlue = glyph.image(blue);

    EXPECT_EQ(inRed.size(), QSize(40, 40));
    // 40 * 40 / 20 is 80 pixels, a twentieth of the square, so a few stray dots do not pass as a
    // glyph.
    EXPECT_GT(coveredPixelCount(inRed), 40 * 40 / 20);
    EXPECT_TRUE(isDrawnIn(inRed, red));
    EXPECT_TRUE(isDrawnIn(inBlue, blue));
    EXPECT_EQ(alphaOf(inRed), alphaOf(inBlue));
}

TEST(EventGlyphTests, ATranslucentTintKeepsItsOpacity) {
    const QImage image = EventGlyph{"health", 48}.image(QColor(0, 0, 0, 128)).convertToFormat(QImage::Format_ARGB32);
    int maximumAlpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) maximumAlpha = std::max(maximumAlpha, qAlpha(image.pixel(x, y)));
    }
    // The highest alpha belongs to fully covered pixels, where the tint's own 128 must show; edge
    // pixels are fainter. The 1 allows for rounding.
    EXPECT_NEAR(maximumAlpha, 128, 1);
}

TEST(EventGlyphTests, AnIDWithoutAGlyphDrawsTheCalendar) {
    const QImage calendar = EventGlyph{"calendar", 32}.image(Qt::black);
    EXPECT_GT(coveredPixelCount(calendar), 0);
    // An unknown id, one in the wrong case and an empty one are all treated alike.
    for (const char* id : {"no-such-icon", "Calendar", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ((EventGlyph{id, 32}.image(Qt::black)), calendar);
    }
}

TEST(EventGlyphTests, DrawsNothingWhenNeitherTheGlyphNorTheCalendarExists) {
    // While this lives, icons come from its folder, so it has to stand before the first lookup.
    const BundleFixture bundle;
    // calendar.svg is written below but not listed here, and an unlisted file does not count as a
    // glyph.
    bundle.writeManifest(R"({"icons": ["other"]})");
    bundle.writeGlyph("other.svg", BundleFixture::svgFilling(0, 0, 24, 24));
    bundle.writeGlyph("calendar.svg", BundleFixture::svgFilling(0, 0, 24, 24));

    // Shows that the temporary bundle is really in use, so the blank image below has a meaning.
    EXPECT_GT(coveredPixelCount(EventGlyph{"other", 24}.image(Qt::black)), 0);
    const QImage missing = EventGlyph{"missing", 24}.image(Qt::black);
    EXPECT_EQ(missing.size(), QSize(24, 24));
    EXPECT_EQ(coveredPixelCount(missing), 0);
}

TEST(EventGlyphTests, RendersAtTheTargetsOwnResolution) {
    // A glyph drawn twice as dense (device pixel ratio or painter scale) is rendered from the drawing
    // at that density, not a 24-pixel bitmap stretched.
    const QImage dense = EventGlyph{"term_daxue", 24}.image(Qt::black, 2);
    // The side is 24 times the ratio of 2, while the image still counts as 24 units wide.
    EXPECT_EQ(dense.size(), QSize(48, 48));
    EXPECT_EQ(dense.devicePixelRatio(), 2);
    const QImage large = EventGlyph{"term_daxue", 48}.image(Qt::black);
    EXPECT_EQ(alphaOf(dense), alphaOf(large));

    QImage scaled(48, 48, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    // A 24-unit glyph now covers 48 device pixels, the same as the large image above.
    painter.scale(2, 2);
    EventGlyph{"term_daxue", 24}.draw(painter, QPointF(0, 0), Qt::black);
    // Painting must be over before the image is read.
    painter.end();
    EXPECT_EQ(alphaOf(scaled), alphaOf(large));
}

TEST(EventGlyphTests, DrawsOnlyInsideItsSquare) {
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    EventGlyph{"health", 20}.draw(painter, QPointF(30, 10), Qt::black);
    painter.end();

    // Equal counts inside the square and on the whole canvas leave no covered pixel outside it.
    EXPECT_EQ(coveredPixelCount(canvas.copy(30, 10, 20, 20)), coveredPixelCount(canvas));
    EXPECT_GT(coveredPixelCount(canvas), 0);
}

TEST(EventGlyphTests, AnEmptySquareDrawsNothing) {
    // A side of 0, a negative side and a ratio of 0 all give a null image, unlike an unknown id,
    // which keeps its size.
    EXPECT_TRUE((EventGlyph{"birthday", 0}.image(Qt::black).isNull()));
    EXPECT_TRUE((EventGlyph{"birthday", -4}.image(Qt::black).isNull()));
    EXPECT_TRUE((EventGlyph{"birthday", 24}.image(Qt::black, 0).isNull()));
}

}  // namespace
}  // namespace kelvo
