/*
 * Looks symbols up by name and checks what comes back: the size, the tint, and where a painter
 * puts the drawing. The pixels are judged by coverage and colour through the GlyphPixels helpers,
 * with no stored reference picture to keep in step.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "GlyphPixels.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

TEST(SymbolLibraryTests, TheCardSymbolsAre24PointTemplatesDrawnInTheTint) {
    for (const char* name : {"calendar.badge.clock", "leaf"}) {
        SCOPED_TRACE(name);
        const auto symbol = SymbolLibrary::image(name);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->size(), QSizeF(24, 24));
        // The same pointer has to come back, not an equal copy. The first image is still held
        // here, so this does not show that one outlives its last holder.
        EXPECT_EQ(SymbolLibrary::image(name), symbol);

        const QColor tint(0x2A, 0x75, 0x65);
        const QImage rendered = symbol->rendered(QSize(48, 48), tint);
        EXPECT_GT(coveredPixelCount(rendered), 100);
        EXPECT_TRUE(isDrawnIn(rendered, tint));
    }
}

TEST(SymbolLibraryTests, NamesWithoutADrawingOrOutsideTheNamePatternGiveNoImage) {
    for (const char* name : {"", "Leaf", "leaf.svg", "../leaf", "symbols/leaf", "heart.fill", "leaf "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SymbolLibrary::image(name), nullptr);
    }
}

TEST(SymbolLibraryTests, DrawsIntoItsTargetAtThePaintersResolution) {
    const auto symbol = SymbolLibrary::image("leaf");
    ASSERT_NE(symbol, nullptr);
    QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.scale(2, 2);
    symbol->draw(painter, QRectF(10, 10, 12, 12), Qt::black);
    painter.end();

    // 12 points at twice the density: the 24-pixel square from (20, 20), and nothing elsewhere.
    EXPECT_EQ(coveredPixelCount(canvas.copy(20, 20, 24, 24)), coveredPixelCount(canvas));
    // 12 points at scale 2 make 24 pixels, so the direct 24-pixel rendering must cover the same
    // count.
    EXPECT_EQ(coveredPixelCount(canvas), coveredPixelCount(symbol->rendered(QSize(24, 24), Qt::black)));
}

}  // namespace
}  // namespace kelvo
