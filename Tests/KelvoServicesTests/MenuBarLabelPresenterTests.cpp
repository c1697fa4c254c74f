/*
 * Checks what the menu bar shows: the presenter's label (image, title, tool tip, accessible name)
 * for a model state, a style name and an optional thumbnail, and the renderer's progress images.
 * States come from the tray test helpers, so a case is set by elapsed and remaining days and a
 * display style. Drawings are judged by size and by the alpha of sampled pixels, not by reference
 * pictures, so a change to a canvas size or inset also moves the sample points here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kelvo/Services/MenuBar/MenuBarLabelPresenter.hpp"
#include "Kelvo/Services/MenuBar/StatusItemImageRenderer.hpp"
#include "TrayTestSupport.hpp"

namespace kelvo {
namespace {

using testing::dayIn;
using testing::spanDay;
using testing::stateOf;

// Expected between image and title. A label without an image starts directly with its text, as the
// "nothing, days only" case shows.
const QString enSpace = QString(QChar(0x2002));

// The alpha of the image at a point in points.
int alphaAt(const StatusItemImage& image, QPointF point) {
    // The product is truncated, not rounded: at two pixels per point, x 0.25 lands in pixel column
    // 0 and y 11.5 in row 23. The point has to lie inside the image.
    return image.pixels.pixelColor(int(point.x() * StatusItemImage::pixelRatio),
                                   int(point.y() * StatusItemImage::pixelRatio))
        .alpha();
}

enum class ImageKind { none, eventIcon, ring, bar, percent };

// Classification rests on the canvas size first, so an image of an unexpected size counts as an
// event icon instead of failing here. Bar and percent share 28 by 16 points, hence the alpha probe
// near the left edge.
ImageKind kindOf(const std::optional<StatusItemImage>& image) {
    if (!image) return ImageKind::none;
    if (image->size == QSizeF(16, 16)) return ImageKind::ring;
    if (image->size == QSizeF(28, 16)) {
        // The bar's track runs the whole width at mid height; text leaves the edges clear.
        return alphaAt(*image, {2, 8}) > 0 ? ImageKind::bar : ImageKind::percent;
    }
    return ImageKind::eventIcon;
}

TEST(MenuBarLabelPresenterTests, ImageAndTitleByStyle) {
    // The expected title keeps nine characters and adds an ellipsis, ten in all.
    const auto longName = QStringLiteral("一二三四五六七八九十十一");  // 12 characters
    const MenuBarLabelModel::State nothing;
    const auto text = stateOf({dayIn(1, 12, longName.toStdString())});
    // 10 days gone and 30 to go make a span of 40, so progress is 10 / 40 = 25%.
    const auto percent = stateOf({spanDay(1, "旅行", 10, 30, DisplayStyle::percent)});
    const auto ring = stateOf({spanDay(1, "旅行", 10, 30, DisplayStyle::ring)});
    // Without this, a helper that yields no presentation would quietly turn the later rows into
    // repeats of the "nothing" rows.
    ASSERT_TRUE(text.presentation && percent.presentation && ring.presentation);

    struct Case {
        const char* name;
        MenuBarLabelModel::State state;
        const char* style;
        ImageKind image;
        QString title;
    };
    // The unknown style "wide" has to give the same result as "compact". Percent is told in one
    // place at a time: as title text in compact, as the drawn image in icon only.
    const std::vector<Case> cases{
        {"nothing, compact", nothing, "compact", ImageKind::eventIcon, enSpace + "Kelvo"},
        {"nothing, unknown style", nothing, "wide", ImageKind::eventIcon, enSpace + "Kelvo"},
        {"nothing, days only", nothing, "daysOnly", ImageKind::none, "Kelvo"},
        {"nothing, icon only", nothing, "iconOnly", ImageKind::eventIcon, ""},
        {"long name, text, compact", text, "compact", ImageKind::eventIcon,
         enSpace + longName.left(9) + QStringLiteral("… · 12天")},
        {"percent, compact", percent, "compact", ImageKind::eventIcon, enSpace + QStringLiteral("旅行 · 25% · 30天")},
        {"percent, icon only", percent, "iconOnly", ImageKind::percent, ""},
        {"ring, days only", ring, "daysOnly", ImageKind::ring, enSpace + QStringLiteral("30天")},
        {"ring, compact", ring, "compact", ImageKind::ring, enSpace + QStringLiteral("旅行 · 30天")},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const MenuBarLabel label = MenuBarLabelPresenter::present(entry.state, entry.style, std::nullopt);
        EXPECT_EQ(kindOf(label.image), entry.image);
        EXPECT_EQ(label.title, entry.title);
        if (entry.image == ImageKind::percent) {
            EXPECT_EQ(label.image->size, QSizeF(28, 16));
        }
    }
}

// The icon's height on the canvas depends on whether a title stands beside it: alone it sits half
// a point lower than with text.
TEST(MenuBarLabelPresenterTests, WithoutAFeaturedDayTheCalendarSymbolStandsLevelWithTheText) {
    const MenuBarLabel compact = MenuBarLabelPresenter::present({}, "compact", std::nullopt);
    const MenuBarLabel alone = MenuBarLabelPresenter::present({}, "iconOnly", std::nullopt);
    ASSERT_TRUE(compact.image && alone.image);
    EXPECT_TRUE(compact.image->isTemplate);
    EXPECT_EQ(compact.image->size, QSizeF(12.8, 20));
    EXPECT_EQ(compact.toolTip, QStringLiteral("Kelvo\n点击查看日子"));
    EXPECT_EQ(compact.accessibleLabel, QStringLiteral("Kelvo"));

    // Where the ink's weight sits, in points from the top: the symbol's own, moved down by the
    // icon's place on the canvas (and scaled by the 25.6 pixels 12.8 points take of its 26).
    const auto inkMiddle = [](const StatusItemImage& image) {
        // The mean row of the ink, weighted by alpha and taken at pixel centres: ink in row 0
        // alone gives 0.5 pixels, or 0.25 points. A fully clear image gives 0 / 0, which fails the
        // comparisons below.
        double weight = 0;
        double sum = 0;
        for (int y = 0; y < image.pixels.height(); ++y) {
            for (int x = 0; x < image.pixels.width(); ++x) {
                const int alpha = image.pixels.pixelColor(x, y).alpha();
                weight += alpha;
                sum += alpha * (y + 0.5);
            }
        }
        return sum / weight / StatusItemImage::pixelRatio;
    };
    const double symbolMiddle = inkMiddle(*MenuBarLabelPresenter::calendarSymbol()) * 25.6 / 26;
    EXPECT_NEAR(inkMiddle(*compact.image) - symbolMiddle, 3.1, 0.05);
    // 3.6 is plain centring, (20 - 12.8) / 2. The 3.1 expected beside a title is half a point
    // above that.
    EXPECT_NEAR(inkMiddle(*alone.image) - symbolMiddle, 3.6, 0.05);
}

TEST(MenuBarLabelPresenterTests, TheDaysOwnIconReplacesTheSymbol) {
    QImage red = StatusItemImage::canvas({12.8, 12.8});
    red.fill(Qt::red);
    // The last field marks the thumbnail as no template. The label has to keep that, because a
    // template image is tinted from its alpha and would lose its red.
    const StatusItemImage thumbnail{red, {12.8, 12.8}, false};
    const MenuBarLabel label = MenuBarLabelPresenter::present(stateOf({dayIn(1, 3, "生日")}), "compact", thumbnail);
    ASSERT_TRUE(label.image);
    EXPECT_FALSE(label.image->isTemplate);
    // Pixel (12, 20) is point (6, 10), which is inside the icon even after it is moved down the
    // canvas.
    EXPECT_EQ(label.image->pixels.pixelColor(12, 20), QColor(Qt::red));
}

// The count belongs to the tool tip's second line. The first line doubles as the accessible name,
// so the name must stay free of the count.
TEST(MenuBarLabelPresenterTests, TheToolTipCountsTodaysDays) {
    const auto state = stateOf({dayIn(1, 0, "甲"), dayIn(2, 0, "乙"), dayIn(3, 0, "丙")});
    ASSERT_EQ(state.todayCount, 3);
    const MenuBarLabel label = MenuBarLabelPresenter::present(state, "compact", std::nullopt);
    EXPECT_TRUE(label.toolTip.endsWith(QStringLiteral("\n点击查看日子 · 今天有 3 个日子"))) << label.toolTip.toStdString();
    EXPECT_EQ(label.toolTip.section(QLatin1Char('\n'), 0, 0), label.accessibleLabel);
    EXPECT_FALSE(label.accessibleLabel.contains(QStringLiteral("今天有")));
}

// An empty result tells the caller that the title carries the information. Text has no drawing in
// either mode, percent has none while a title is shown, and a missing presentation has none even
// in icon only.
TEST(StatusItemImageRendererTests, TextAndUnshownPercentDrawNothing) {
    const auto text = stateOf({spanDay(1, "旅行", 10, 30, DisplayStyle::text)}).presentation;
    const auto percent = stateOf({spanDay(1, "旅行", 10, 30, DisplayStyle::percent)}).presentation;
    for (const bool iconOnly : {false, true}) EXPECT_FALSE(StatusItemImageRenderer::image(text, iconOnly));
    EXPECT_FALSE(StatusItemImageRenderer::image(percent, false));
    EXPECT_FALSE(StatusItemImageRenderer::image(std::nullopt, true));
}

TEST(StatusItemImageRendererTests, AQuarterRingRunsClockwiseFromTheTopToThreeOClock) {
    const auto presentation = stateOf({spanDay(1, "旅行", 10, 30, DisplayStyle::ring)}).presentation;
    ASSERT_DOUBLE_EQ(presentation->progress(), 0.25);
    const auto ring = StatusItemImageRenderer::image(presentation, false);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isTemplate);
    // Points on the circle of radius 6 around (8, 8), by degrees clockwise from the top.
    const auto onCircle = [](double degrees) {
        // Image y grows downwards, so the cosine is subtracted: 0 degrees gives (8, 2) and 90
        // degrees gives (14, 8).
        const double radians = degrees * M_PI / 180;
        return QPointF(8 + 6 * std::sin(radians), 8 - 6 * std::cos(radians));
    };
    // A quarter is 90 degrees. The samples keep 10 degrees away from both ends, where smoothed
    // edges could be partly clear.
    for (const double degrees : {10.0, 45.0, 80.0}) EXPECT_EQ(alphaAt(*ring, onCircle(degrees)), 255) << degrees;
    // The rest of the circle holds the faint track. 340 degrees would turn opaque if the arc ran
    // anticlockwise or began before the top.
    for (const double degrees : {135.0, 180.0, 270.0, 340.0}) {
        const int alpha = alphaAt(*ring, onCircle(degrees));
        EXPECT_GT(alpha, 0) << degrees;
        EXPECT_LT(alpha, 128) << degrees;
    }
}

TEST(StatusItemImageRendererTests, ProgressZeroShowsOnlyTheTrack) {
    for (const auto style : {DisplayStyle::ring, DisplayStyle::bar}) {
        const auto presentation = stateOf({spanDay(1, "旅行", 0, 30, style)}).presentation;
        ASSERT_EQ(presentation->progress(), 0);
        const auto image = StatusItemImageRenderer::image(presentation, false);
        ASSERT_TRUE(image);
        // The strongest pixel of the whole image is taken, so even a dot of fill at the starting
        // point would be found.
        int strongest = 0;
        for (int y = 0; y < image->pixels.height(); ++y) {
            for (int x = 0; x < image->pixels.width(); ++x)
                strongest = std::max(strongest, image->pixels.pixelColor(x, y).alpha());
        }
        EXPECT_GT(strongest, 0);
        // Rounded up, as the product may be fractional while stored alpha is a whole number.
        EXPECT_LE(strongest, std::ceil(StatusItemImageRenderer::faintAlpha * 255));
    }
}

// Half of a 26 point track is 13 points, and with the one point inset the fill ends at 14.
TEST(StatusItemImageRendererTests, AHalfBarFillsThirteenPointsFromTheLeftEdgePlusOne) {
    const auto presentation = stateOf({spanDay(1, "旅行", 20, 20, DisplayStyle::bar)}).presentation;
    ASSERT_DOUBLE_EQ(presentation->progress(), 0.5);
    const auto bar = StatusItemImageRenderer::image(presentation, true);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->size, QSizeF(28, 16));
    const int middle = 8 * 2;
    // Pixel columns: the fill spans points 1 to 14, that is pixels 2 to 27.
    EXPECT_EQ(alphaAt(*bar, {0.25, 8}), 0);
    for (const int x : {6, 10, 20, 26}) EXPECT_EQ(bar->pixels.pixelColor(x, middle).alpha(), 255) << x;
    for (const int x : {29, 40, 52}) EXPECT_LT(bar->pixels.pixelColor(x, middle).alpha(), 128) << x;
    // Points 5 to 11 are pixel rows 10 to 21, and the two probes read rows 8 and 23.
    EXPECT_EQ(alphaAt(*bar, {8, 4}), 0) << "the bar is 6 points high from y 5";
    EXPECT_EQ(alphaAt(*bar, {8, 11.5}), 0);
}

}  // namespace
}  // namespace kelvo
