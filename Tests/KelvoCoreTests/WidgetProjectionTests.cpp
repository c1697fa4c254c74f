#include <gtest/gtest.h>

#include <vector>

#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::offsetDate;
using testing::utcDate;
using testing::zone;

}  // namespace

TEST(WidgetProjectionTimelineTests, StartsAtTheMomentThenTheNextLocalMidnights) {
    const Date start = offsetDate(8, 2024, 3, 7, 15, 30);
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("Asia/Shanghai"), 0), std::vector<Date>{start});
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("Asia/Shanghai"), -5), std::vector<Date>{start});

    std::vector<Date> expected{start};
    for (unsigned day = 8; day <= 15; ++day) expected.push_back(offsetDate(8, 2024, 3, day));
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("Asia/Shanghai"), 8), expected);
}

TEST(WidgetProjectionTimelineTests, DaysStayWholeAcrossADaylightSavingChange) {
    // New York moves to daylight saving on 2024-03-10: midnights before it are at 05:00 UTC,
    // after it at 04:00 UTC.
    const Date start = offsetDate(-5, 2024, 3, 7, 15, 30);
    std::vector<Date> expected{start};
    for (unsigned day = 8; day <= 10; ++day) expected.push_back(offsetDate(-5, 2024, 3, day));
    for (unsigned day = 11; day <= 15; ++day) expected.push_back(offsetDate(-4, 2024, 3, day));
    EXPECT_EQ(WidgetProjection::timelineDates(start, zone("America/New_York"), 8), expected);

    // Santiago skips its midnight on 2024-09-08: that day starts at 01:00, 04:00 UTC.
    const Date santiago = offsetDate(-4, 2024, 9, 6, 12);
    const std::vector<Date> dates = WidgetProjection::timelineDates(santiago, zone("America/Santiago"), 3);
    EXPECT_EQ(dates, (std::vector<Date>{santiago, offsetDate(-4, 2024, 9, 7), utcDate(2024, 9, 8, 4),
                                        offsetDate(-3, 2024, 9, 9)}));
}

TEST(WidgetProjectionTimelineTests, NoMoreThan31DaysFollowTheStart) {
    const Date start = utcDate(2024, 12, 20, 18);
    const std::vector<Date> dates = WidgetProjection::timelineDates(start, TimeZone::utc(), 40);
    ASSERT_EQ(dates.size(), 32u);
    EXPECT_EQ(dates.front(), start);
    EXPECT_EQ(dates[1], utcDate(2024, 12, 21));
    EXPECT_EQ(dates.back(), utcDate(2025, 1, 20));
    EXPECT_EQ(WidgetProjection::timelineDates(start, TimeZone::utc(), 31), dates);
}

}  // namespace kelvo
