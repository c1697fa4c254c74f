/*
 * Checks the texts and the progress that a day shows as a status item. make takes the day, the
 * current time and a zone, and returns nothing when no countdown can be given; the helpers build a
 * day at a chosen distance from a fixed today and unwrap the result. Calendar days are counted,
 * not elapsed hours, and the display style decides whether progress appears in the value text and
 * the accessibility label.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DayFixtures.hpp"
#include "KelvoCore/Engine/StatusItemPresentation.hpp"
#include "StringEnumerationPrinting.hpp"

namespace kelvo {
namespace {

using testing::makeDay;
using testing::utcDate;

// now lies fifteen hours into today, so counts that used elapsed time instead of whole days would
// come out differently.
const Date today = utcDate(2024, 6, 1);
const Date now = utcDate(2024, 6, 1, 15);

// A one-time day `days` from today, created `since` days before today: its progress is the part
// of that span already behind.
Event dayIn(int days, const std::string& name, DisplayStyle style, int since = 10, DisplayUnit unit = DisplayUnit::day) {
    // Adding multiples of 86400 seconds lands on midnight because these tests count in UTC, which
    // has no clock changes.
    Event day = makeDay(1, name, today.addingTimeInterval(days * 86400.0), Recurrence::none,
                        today.addingTimeInterval(-since * 86400.0));
    day.setDisplayStyle(style);
    day.setDisplayUnit(unit);
    return day;
}

StatusItemPresentation present(const Event& day) {
    // value throws when make returns nothing, so an unexpected empty result fails the test.
    return StatusItemPresentation::make(day, now, TimeZone::utc()).value();
}

TEST(StatusItemPresentationTests, CountdownTexts) {
    const struct {
        Event day;
        const char* countdownText;
        const char* sentence;
    } cases[] = {
        {dayIn(0, "今天的日子", DisplayStyle::text), "今天", "就是今天"},
        {dayIn(-3, "过去的日子", DisplayStyle::text), "3天前", "已经过去了 3 天"},
        {dayIn(12, "将来的日子", DisplayStyle::text), "12天", "还有 12 天"},
        // 1 June to 6 September: 3 months and 5 days.
        {dayIn(97, "按月", DisplayStyle::text, 10, DisplayUnit::month), "3个月5天", "还有 3 个月 5 天"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.name());
        const StatusItemPresentation presentation = present(c.day);
        EXPECT_EQ(presentation.countdownText(), c.countdownText);
        EXPECT_EQ(presentation.sentence(), c.sentence);
        // In the text style the value is the countdown alone and progress stays 0, even though
        // part of the span has passed.
        EXPECT_EQ(presentation.valueText(), c.countdownText);
        EXPECT_EQ(presentation.progress(), 0);
    }
    // A target outside the supported range gives no presentation at all.
    EXPECT_FALSE(StatusItemPresentation::make(makeDay(1, "x", testing::beyondRange), now, TimeZone::utc()));
}

// Santiago skipped midnight on 8 September 2024 and Taipei on 1 July 1979: those days start at
// 01:00 and still count whole in months and years.
TEST(StatusItemPresentationTests, DaysStartingAt1AmCountWhole) {
    // Santiago's 8 September begins at 01:00, so only 11 days and 23 hours lie between it and
    // midnight on the 20th, yet 12 days are expected. Likewise 1 July 2025 begins at 00:00 in
    // Taipei, an hour short of 46 years by the clock after 01:00 on 1 July 1979, yet it counts as
    // 46.
    const struct {
        const char* zoneID;
        const char* name;
        Date target;
        DisplayUnit unit;
        Date now;
        const char* labelText;
    } cases[] = {
        {"America/Santiago", "旅行", testing::offsetDate(-3, 2024, 9, 20), DisplayUnit::month,
         testing::offsetDate(-3, 2024, 9, 8, 12), "旅行 · 12天"},
        {"Asia/Taipei", "纪念", testing::offsetDate(9, 1979, 7, 1, 1), DisplayUnit::year,
         testing::offsetDate(8, 2025, 7, 1, 12), "纪念 · 46年前"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoneID);
        Event day = makeDay(1, c.name, c.target);
        day.setDisplayUnit(c.unit);
        EXPECT_EQ(StatusItemPresentation::make(day, c.now, testing::zone(c.zoneID)).value().labelText(), c.labelText);
    }
}

TEST(StatusItemPresentationTests, PercentStyleLeadsWithThePercentageAndLongNamesAreCut) {
    // 8 of 20 days behind, 12 ahead.
    const StatusItemPresentation presentation = present(dayIn(12, "一二三四五六七八九十甲乙", DisplayStyle::percent, 8));
    EXPECT_DOUBLE_EQ(presentation.progress(), 0.4);
    EXPECT_EQ(presentation.valueText(), "40% · 12天");
    // The twelve-character name is cut to nine and an ellipsis. The accessibility label below
    // keeps it whole.
    EXPECT_EQ(presentation.labelText(), "一二三四五六七八九… · 40% · 12天");
    EXPECT_EQ(presentation.accessibilityLabel(), "一二三四五六七八九十甲乙，还有 12 天，百分比，本轮进度 40%");

    // Nine characters still fit uncut, and the bar style leaves the percentage out of the label.
    EXPECT_EQ(present(dayIn(12, "一二三四五六七八九", DisplayStyle::bar, 8)).labelText(), "一二三四五六七八九 · 12天");
    // Each family emoji is several code points joined together but counts as one character, so the
    // cut must not fall inside one.
    EXPECT_EQ(present(dayIn(12, "👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦", DisplayStyle::text))
                  .labelText(),
              "👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦… · 12天");
}

TEST(StatusItemPresentationTests, ProgressPartOfTheAccessibilityLabel) {
    EXPECT_EQ(present(dayIn(5, "环", DisplayStyle::ring, 5)).accessibilityLabel(), "环，还有 5 天，进度环，本轮进度 50%");
    // The same halfway span as the ring above, but the text style reports no progress and its
    // label ends after the style name.
    const StatusItemPresentation text = present(dayIn(5, "字", DisplayStyle::text, 5));
    EXPECT_EQ(text.progress(), 0);
    EXPECT_EQ(text.accessibilityLabel(), "字，还有 5 天，倒数文本");
}

TEST(StatusItemPresentationTests, PercentageRoundsHalvesAwayFromZero) {
    // One of 8 days is 12.5% and gives 13%, one of 200 is exactly 0.5% and gives 1%; rounding
    // halves to even would give 12% and 0%. One of 201 is just below a half and stays at 0%.
    const struct {
        int ahead, since;
        const char* expected;
    } cases[] = {{7, 1, "13%"}, {0, 8, "100%"}, {8, 0, "0%"}, {200, 1, "0%"}, {199, 1, "1%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(present(dayIn(c.ahead, "p", DisplayStyle::ring, c.since)).percentageText(), c.expected)
            << c.ahead << " ahead, " << c.since << " behind";
    }
}

TEST(StatusItemPresentationTests, EqualForEqualContent) {
    const Event day = dayIn(12, "同一天", DisplayStyle::bar, 8);
    EXPECT_EQ(present(day), present(day));
    // A day later the countdown is 11 days and 9 of 20 days are behind, so the content differs
    // although the event is the same.
    EXPECT_NE(present(day), StatusItemPresentation::make(day, now.addingTimeInterval(86400), TimeZone::utc()).value());
    Event renamed = day;
    renamed.setName("另一天");
    EXPECT_NE(present(day), present(renamed));
}

}  // namespace
}  // namespace kelvo
