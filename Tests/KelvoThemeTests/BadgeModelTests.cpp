/*
 * Builds badge models from sample days at fixed Shanghai instants and compares the finished texts,
 * percentage and bar length with literal values, so no result depends on the machine's clock. The
 * model is computed once from an event, a moment and a calendar zone or calendar, and most tests
 * stop there without creating a widget. The last test goes further and renders the badge to an
 * image, because the bar's drawn length can't be read from the model alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Kelvo/Theme/Days/BadgeModel.hpp"
#include "Kelvo/Theme/Days/CountdownBadgeView.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::kitDay;
using testing::shanghaiDate;

// One-off from 2026-03-01 to 2026-03-09, seen at 2026-03-02 12:00: an eighth of the way.
Event eighthOfTheWay(DisplayStyle style) {
    Event event = kitDay("考试", shanghaiDate(2026, 3, 9), style);
    event.setStartDate(shanghaiDate(2026, 3, 1));
    return event;
}

// Noon is deliberate: 1.5 of the 8 days have elapsed by the clock, which would be 19%. The
// expected 13% holds because progress counts whole days, 1 / 8 = 0.125.
const Date eighthNow = shanghaiDate(2026, 3, 2, 12);

TEST(BadgeModelTests, ProgressPercentageLabelTooltipAndBarPerStyle) {
    const struct {
        DisplayStyle style;
        QString label;
    } cases[] = {
        {DisplayStyle::text, QStringLiteral("还有 7 天")},
        {DisplayStyle::bar, QStringLiteral("还有 7 天，本轮进度 13%")},
        {DisplayStyle::ring, QStringLiteral("还有 7 天，本轮进度 13%")},
        {DisplayStyle::percent, QStringLiteral("还有 7 天，本轮进度 13%")},
    };
    for (const auto& [style, label] : cases) {
        const BadgeModel model = BadgeModel::make(eighthOfTheWay(style), eighthNow, testing::shanghai());
        EXPECT_EQ(model.accessibilityLabel, label) << style.rawValue();
        EXPECT_EQ(model.tooltip, QStringLiteral("还有 7 天"));
        EXPECT_FALSE(model.showsPastLabel);
        // The text style speaks no progress, so the percentage, bar and number fields are left
        // unchecked for it.
        if (style == DisplayStyle::text) continue;
        // 0.125 rounds away from zero: 13, never 12.
        EXPECT_EQ(model.percentage, 13);
        EXPECT_EQ(model.percentText, QStringLiteral("13%"));
        EXPECT_EQ(model.caption, QStringLiteral("还有 7 天"));
        // The fill comes from the unrounded progress: 90 * 0.125 = 11.25. Using the displayed 13%
        // would give 11.7.
        EXPECT_DOUBLE_EQ(model.barFill(), 11.25);
        EXPECT_EQ(model.numberBadge.number, QStringLiteral("7"));
        EXPECT_EQ(model.numberBadge.unit, QStringLiteral("天"));
    }
}

// From 1 March to 6 June is 3 months and 5 days. The ring takes the leading 3 as its number and
// puts the rest in the unit with the spaces removed, while the tooltip keeps the spaced wording.
TEST(BadgeModelTests, ARingRunsASeveralWordUnitTogether) {
    Event event = kitDay("搬家", shanghaiDate(2026, 6, 6), DisplayStyle::ring);
    event.setDisplayUnit(DisplayUnit::month);
    const BadgeModel model = BadgeModel::make(event, shanghaiDate(2026, 3, 1, 9), testing::shanghai());
    EXPECT_EQ(model.ringNumber, QStringLiteral("3"));
    EXPECT_EQ(model.ringUnit, QStringLiteral("个月5天"));
    EXPECT_EQ(model.tooltip, QStringLiteral("还有 3 个月 5 天"));
    EXPECT_TRUE(model.accessibilityLabel.startsWith(QStringLiteral("还有 3 个月 5 天，本轮进度 ")));
}

TEST(BadgeModelTests, APastDayShowsThePastLabelExceptInThePercentStyle) {
    const Date now = shanghaiDate(2026, 3, 4, 9);
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        const BadgeModel model = BadgeModel::make(kitDay("发布", shanghaiDate(2026, 3, 1), style), now,
                                                  testing::shanghai());
        EXPECT_EQ(model.showsPastLabel, style != DisplayStyle::percent) << style.rawValue();
        EXPECT_EQ(model.caption, QStringLiteral("已经过去了 3 天"));
    }
}

// At 20:00 the target's midnight is long past, yet the day still counts as today. The word takes
// the number's place, so a unit after it would make no sense.
TEST(BadgeModelTests, TheDayItselfHasNoRingUnit) {
    const BadgeModel model = BadgeModel::make(kitDay("生日", shanghaiDate(2026, 3, 1), DisplayStyle::ring),
                                              shanghaiDate(2026, 3, 1, 20), testing::shanghai());
    EXPECT_EQ(model.ringNumber, QStringLiteral("今天"));
    EXPECT_TRUE(model.ringUnit.isEmpty());
    EXPECT_TRUE(model.tooltip == QStringLiteral("就是今天"));
    EXPECT_TRUE(model.accessibilityLabel.startsWith(QStringLiteral("就是今天，本轮进度 ")));
}

// The yearly day would next fall on 2101-01-01, past the supported end of 2100, so there is no
// countdown at all. Texts fall back to a fixed sentence or a dash, and progress to zero, rather
// than keeping values from the last occurrence.
TEST(BadgeModelTests, NoNextDateReadsSoInEveryStyle) {
    const Date now = shanghaiDate(2100, 6, 1);
    for (const DisplayStyle style : DisplayStyle::allCases()) {
        const BadgeModel model = BadgeModel::make(
            kitDay("元旦", shanghaiDate(2020, 1, 1), style, Recurrence::yearly), now, testing::shanghai());
        EXPECT_FALSE(model.countdown);
        EXPECT_EQ(model.percentText, QStringLiteral("0%"));
        EXPECT_EQ(model.caption, QStringLiteral("支持范围内无下一次"));
        EXPECT_EQ(model.tooltip, QStringLiteral("支持范围内无下一次"));
        EXPECT_EQ(model.numberBadge.number, QStringLiteral("—"));
        EXPECT_EQ(model.ringNumber, QStringLiteral("—"));
        EXPECT_TRUE(model.ringUnit.isEmpty());
        EXPECT_EQ(model.barFill(), 0);
        EXPECT_FALSE(model.showsPastLabel);
        EXPECT_EQ(model.accessibilityLabel, style == DisplayStyle::text
                                                ? QStringLiteral("支持范围内无下一次")
                                                : QStringLiteral("支持范围内无下一次，本轮进度 0%"));
    }
}

TEST(BadgeModelTests, FontScaleChangesTextsOnly) {
    const ThemeTokens theme = testing::themeWith(1.5);
    // The unscaled sizes are 11, 16 and 25 pixels; 1.5 times those gives the three values here.
    EXPECT_NEAR(CountdownBadgeView::pastLabelStyle(theme).pixelSize, 16.5, 1e-9);
    EXPECT_NEAR(CountdownBadgeView::ringNumberStyle(theme).pixelSize, 24, 1e-9);
    EXPECT_NEAR(CountdownBadgeView::percentageStyle(theme).pixelSize, 37.5, 1e-9);

    // The bar keeps its 90 points: its fill at progress 1/8 is as long under either scale.
    for (const double scale : {1.0, 1.5}) {
        ThemeTokens theme = testing::themeWith(scale, "#FF0000");
        theme.backgroundSecondary = "#0000FF";
        const auto root = testing::themedRoot(theme);
        CountdownBadgeView badge(root.get());
        badge.setDay(eighthOfTheWay(DisplayStyle::bar), eighthNow);
        badge.resize(120, badge.sizeHint().height());
        const QImage image = testing::snapshot(badge);
        // The bar lies at the bottom of the badge; one row above the last avoids sampling the very
        // edge.
        const int barRow = image.height() - 2;
        int red = 0;
        int track = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, barRow);
            // The green limit keeps white pixels out of the red count, since white also has full
            // red. The track count takes whatever is not white, so it includes the red fill and
            // measures the whole bar. Both have a tolerance for softened ends.
            if (pixel.red() > 200 && pixel.green() < 150) ++red;
            if (pixel != QColor(Qt::white)) ++track;
        }
        EXPECT_NEAR(red, 11, 2) << scale;
        EXPECT_NEAR(track, 90, 1) << scale;
    }
}

}  // namespace
}  // namespace kelvo
