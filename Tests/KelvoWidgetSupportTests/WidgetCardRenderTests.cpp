/*
 * Paints display lists into images and reads single pixels back, to confirm that what the layout
 * describes is what appears. A card's body gives the list, render paints it on a white canvas, and
 * the tests sample points worked out from the list's own rectangles and arcs. The last test paints
 * on a transparent image with a margin instead, so that stray or missing paint can be counted by
 * its alpha.
 */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "KelvoWidgetSupport/WidgetCard/WidgetCardPainter.hpp"
#include "WidgetCardFixtures.hpp"

namespace kelvo {
namespace {

using namespace cardFixtures;
using List = WidgetCardDisplayList;

// The image has size × ratio real pixels, and setting the ratio lets a painter go on working in
// card units. Reading pixels ignores the ratio, so callers have to scale their coordinates
// themselves.
QImage canvas(const QSize& size, qreal devicePixelRatio = 1) {
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    return image;
}

QImage render(const List& list, qreal devicePixelRatio = 1) {
    QImage image = canvas(list.size.toSize(), devicePixelRatio);
    QPainter painter(&image);
    WidgetCardPainter::paint(painter, list);
    // Ended before the image is returned, because a painter must not stay active on an image that
    // is being handed over.
    painter.end();
    return image;
}

// Leaves room for rounding and smoothed edges. Alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The accent at 15% over white.
QColor faintAccent() {
    // For the accent's red of 192 this gives 255 - 0.15 × 63 = 245.55, so 246; the whole colour is
    // (246, 224, 222).
    const auto over = [](int channel) { return static_cast<int>(std::lround(255 - 0.15 * (255 - channel))); };
    return QColor(over(accent.red()), over(accent.green()), over(accent.blue()));
}

TEST(WidgetCardRenderTests, TheRingRunsClockwiseFromTheTopOverItsTrack) {
    const List list = card(WidgetCardKind::day, WidgetCardSize::small, {day(1, DisplayStyle::ring, comingIn(12), 0.25)})
                          .body(QSizeF(138, 160));
    const List::Arc arc = list.all<List::Arc>().at(0);
    // Angles count clockwise from the top. Since y grows downwards, the cosine is subtracted: 0
    // degrees lies straight above the centre and 90 degrees to its right. The scale turns card
    // units into real pixels, and rounding down picks the pixel that contains the point.
    const auto at = [&](const QImage& image, qreal degrees, qreal scale = 1) {
        const qreal radians = degrees * M_PI / 180;
        return image.pixelColor(static_cast<int>(std::floor((arc.centre.x() + arc.radius * std::sin(radians)) * scale)),
                                static_cast<int>(std::floor((arc.centre.y() - arc.radius * std::cos(radians)) * scale)));
    };

    for (const qreal density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        const QImage image = render(list, density);
        // A progress of 0.25 ends at 90 degrees. The samples keep away from both ends, where the
        // round caps reach a few degrees beyond the arc.
        for (const qreal passed : {5.0, 45.0, 80.0}) EXPECT_TRUE(near(at(image, passed, density), accent)) << passed;
        for (const qreal ahead : {135.0, 180.0, 270.0, 320.0}) {
            EXPECT_TRUE(near(at(image, ahead, density), faintAccent())) << ahead;
        }
        // Inside the stroke's width only.
        EXPECT_EQ(image.pixelColor(QPoint(arc.centre.x() * density, (arc.centre.y() - arc.radius + 6) * density)),
                  QColor(Qt::white));
    }
}

TEST(WidgetCardRenderTests, TextIsDrawnInItsColourWithinItsLineBox) {
    const List list = card(WidgetCardKind::day, WidgetCardSize::large, {day(1, DisplayStyle::text, comingIn(12))})
                          .body(cardSize(WidgetCardSize::large));
    const QImage image = render(list);
    for (const auto& [text, colour] : {std::pair{QStringLiteral("12"), accent},
                                       std::pair{QStringLiteral("2025年3月8日"), secondary}}) {
        SCOPED_TRACE(text.toStdString());
        // Rounded outwards, so the pixels at the edge of the line box are searched as well.
        const QRect bounds = findText(list, text)->bounds().toAlignedRect();
        int inked = 0;
        bool solid = false;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel == QColor(Qt::white)) continue;
                ++inked;
                // Smoothed edges blend with the white, so one pixel close to the full colour is
                // enough.
                solid = solid || near(pixel, colour, 12);
            }
        }
        // At least a twentieth of the box must be inked: a box of 40 × 20 needs more than 40
        // pixels.
        EXPECT_GT(inked, bounds.width() * bounds.height() / 20);
        EXPECT_TRUE(solid);
    }
}

TEST(WidgetCardRenderTests, ACustomIconIsClippedToItsRoundedTile) {
    WidgetDay row = day(1);
    row.iconData = png(stripes());
    const List list = card(WidgetCardKind::agenda, WidgetCardSize::medium, {row}).body(cardSize(WidgetCardSize::medium));
    const QRectF tile = list.all<List::Clip>().at(0).rect;
    const QImage image = render(list);
    // Takes positions relative to the tile's corner. The 80 wide square is drawn 26 wide, so red
    // ends at 6.5 and blue begins at 19.5.
    const auto at = [&](qreal x, qreal y) { return image.pixelColor(QPointF(tile.left() + x, tile.top() + y).toPoint()); };

    // The centred square of the stripes: a quarter red, half green, a quarter blue.
    EXPECT_TRUE(near(at(2, 13), Qt::red));
    EXPECT_TRUE(near(at(13, 13), Qt::green));
    EXPECT_TRUE(near(at(24, 13), Qt::blue));
    // The corners are cut.
    EXPECT_EQ(at(0.2, 0.2), QColor(Qt::white));
    // The corner's circle is centred at (19.5, 19.5) with radius 6.5; this point is about 8.5 away
    // and falls outside.
    EXPECT_EQ(at(25.5, 25.5), QColor(Qt::white));
}

TEST(WidgetCardRenderTests, CardsDrawNoBackgroundNothingOutsideTheirSizeAndLeaveThePainterAsTheyFoundIt) {
    std::vector<WidgetDay> rows;
    for (const DisplayStyle style : {DisplayStyle::ring, DisplayStyle::bar, DisplayStyle::percent, DisplayStyle::text,
                                     DisplayStyle::ring, DisplayStyle::bar}) {
        // The size is read before the row is added, so the rows are numbered 1 to 6.
        rows.push_back(day(static_cast<int>(rows.size()) + 1, style, comingIn(365), 0.5));
    }
    constexpr int margin = 20;
    for (const WidgetCardKind kind : {WidgetCardKind::day, WidgetCardKind::agenda}) {
        for (const WidgetCardSize size : {WidgetCardSize::small, WidgetCardSize::medium, WidgetCardSize::large}) {
            for (const bool empty : {false, true}) {
                const QSizeF cardArea = cardSize(size);
                QImage image(cardArea.toSize() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                // Kept for comparison, because the offset passed to paint must not remain on the
                // painter.
                const QTransform before = painter.transform();
                WidgetCardPainter::paint(painter, card(kind, size, empty ? std::vector<WidgetDay>{} : rows).body(cardArea),
                                         QPointF(margin, margin));
                EXPECT_EQ(painter.transform(), before);
                EXPECT_FALSE(painter.hasClipping());
                painter.end();

                int inside = 0;
                int outside = 0;
                const QRect area(QPoint(margin, margin), cardArea.toSize());
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        // The image starts fully transparent, so any alpha above 0 is paint from
                        // the card.
                        if (qAlpha(image.pixel(x, y)) == 0) continue;
                        ++(area.contains(x, y) ? inside : outside);
                    }
                }
                // A card that drew nothing would pass the other two counts, so some paint is
                // required, for empty cards too.
                EXPECT_GT(inside, 0);
                EXPECT_EQ(outside, 0) << static_cast<int>(kind) << " " << static_cast<int>(size) << " " << empty;
                // No background: most of the card stays transparent.
                EXPECT_LT(inside, area.width() * area.height() / 2);
            }
        }
    }
}

}  // namespace
}  // namespace kelvo
