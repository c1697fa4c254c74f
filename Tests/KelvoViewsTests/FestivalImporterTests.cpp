/*
 * Builds events from festival rows and solar terms through FestivalImporter::event, and asks
 * FestivalImporter::matches whether an existing event already covers a row. A row that has no real
 * date gives an empty result instead of an event. The two calls are held to each other: what is
 * built from a row must match that row in the same zone. Both take the zone as an argument, and
 * event also takes the moment from which the next occurrence is sought.
 */
#include <gtest/gtest.h>

#include "FestivalFixtures.hpp"
#include "Kelvo/Views/Festivals/FestivalImporter.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::festivals::festival;
using testing::festivals::lunarDay;
using testing::festivals::shanghai;
using testing::shanghaiDate;
using testing::festivals::utcDate;

// Midnight in UTC is 08:00 in Shanghai, so both zones used below agree that it is 1 January.
const Date newYear = utcDate(2026, 1, 1);

TEST(FestivalImporterTests, ALunarFestivalBecomesALunarYearlyDayWithTheDefaults) {
    // The overridden clock stands 31 hours after newYear, so the check on createdAt below can tell
    // which of the two moments was used.
    const Date building = utcDate(2026, 1, 2, 7);
    Clock::ScopedOverride clock(building);
    const auto made = FestivalImporter::event(festival("中秋节", "lunar", 8, 15), newYear, shanghai());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "中秋节");
    EXPECT_EQ(made->calendarKind(), CalendarKind::lunar);
    EXPECT_EQ(made->lunarMonth(), 8);
    EXPECT_EQ(made->lunarDay(), 15);
    EXPECT_EQ(made->isLeapMonth(), false);
    EXPECT_EQ(made->recurrenceRaw(), "lunarYearly");
    // The 15th day of the 8th lunar month falls on 25 September in 2026, still ahead of newYear,
    // so this year's date is taken.
    EXPECT_EQ(made->targetDate(), shanghaiDate(2026, 9, 25));
    EXPECT_EQ(made->startDate(), std::nullopt);
    EXPECT_FALSE(made->reminderEnabled());
    EXPECT_EQ(made->reminderHour(), 9);
    EXPECT_EQ(made->reminderMinute(), 0);
    EXPECT_EQ(made->reminderAdvanceDays(), 0);
    EXPECT_EQ(made->displayUnitRaw(), "day");
    EXPECT_EQ(made->displayStyleRaw(), "text");
    EXPECT_EQ(made->presetIconRaw(), std::nullopt);
    EXPECT_EQ(made->iconFile(), std::nullopt);
    EXPECT_EQ(made->note(), "");
    EXPECT_EQ(made->dateTimeZoneID(), "Asia/Shanghai");
    EXPECT_EQ(made->createdAt(), building) << "the moment of building, not the `now` passed in";
    EXPECT_EQ(made->deletedAt(), std::nullopt);
}

TEST(FestivalImporterTests, EachKindOfRuleIsDatedOnItsNextOccurrenceOrNotAtAll) {
    struct Case {
        const char* label;
        Festival row;
        Date now;
        // Empty when the row must build nothing; the recurrence and kind of such a case are then
        // not looked at.
        std::optional<Date> target;
        std::string recurrence;
        CalendarKind kind = CalendarKind::solar;
    };
    // Lies after 1 January and before 10 September, so the same moment sends 元旦 on to 2027 and
    // leaves 教师节 in 2026.
    const Date march = shanghaiDate(2026, 3, 1);
    // A rule reads month, ordinal, weekday, with Sunday as 1 and Saturday as 7, and an ordinal of
    // -1 meaning the last. May 2026 starts on a Friday, so its Sundays are 3 and 10 and its last
    // Saturday is 30. The huge lunar month is 2^32 + 8: cut to 32 bits it would become 8 and pass
    // as 中秋节, so the range must be checked at full width. From 2026 the next 29 February is in
    // 2028, as the date is not moved to a neighbouring day.
    const std::vector<Case> cases = {
        {"second Sunday of May", festival("母亲节", "solar", 0, 0, YearlyWeekdayRule{5, 2, 1}), newYear,
         shanghaiDate(2026, 5, 10), "yearlyWeekday:5:2:1"},
        {"last Saturday of May", festival("周六", "solar", 0, 0, YearlyWeekdayRule{5, -1, 7}), newYear,
         shanghaiDate(2026, 5, 30), "yearlyWeekday:5:-1:7"},
        {"ordinal 0", festival("x", "solar", 0, 0, YearlyWeekdayRule{5, 0, 1}), newYear, std::nullopt, ""},
        {"ordinal 6", festival("x", "solar", 0, 0, YearlyWeekdayRule{5, 6, 1}), newYear, std::nullopt, ""},
        {"weekday 0", festival("x", "solar", 0, 0, YearlyWeekdayRule{5, 2, 0}), newYear, std::nullopt, ""},
        {"weekday 8", festival("x", "solar", 0, 0, YearlyWeekdayRule{5, 2, 8}), newYear, std::nullopt, ""},
        {"rule month 13", festival("x", "solar", 0, 0, YearlyWeekdayRule{13, 2, 1}), newYear, std::nullopt, ""},
        {"a rule on a lunar row", festival("x", "lunar", 0, 0, YearlyWeekdayRule{5, 2, 1}), newYear, std::nullopt,
         ""},
        {"\"Lunar\" is Gregorian", festival("教师节", "Lunar", 9, 10), march, shanghaiDate(2026, 9, 10), "yearly"},
        {"passed this year", festival("元旦", "solar", 1, 1), march, shanghaiDate(2027, 1, 1), "yearly"},
        {"30 February", festival("x", "solar", 2, 30), newYear, std::nullopt, ""},
        {"31 April", festival("x", "solar", 4, 31), newYear, std::nullopt, ""},
        {"month 13", festival("x", "solar", 13, 1), newYear, std::nullopt, ""},
        {"month 0", festival("x", "solar", 0, 5), newYear, std::nullopt, ""},
        {"lunar month wrapping into range", festival("x", "lunar", 4294967304, 15), newYear, std::nullopt, ""},
        {"lunar day 31", festival("x", "lunar", 8, 31), newYear, std::nullopt, ""},
        {"29 February", festival("闰日", "solar", 2, 29), newYear, shanghaiDate(2028, 2, 29), "yearly"},
        {"29 February in a leap year", festival("闰日", "solar", 2, 29), shanghaiDate(2028, 1, 1),
         shanghaiDate(2028, 2, 29), "yearly"},
        {"lunar 1/15", festival("元宵节", "lunar", 1, 15), newYear, shanghaiDate(2026, 3, 3), "lunarYearly",
         CalendarKind::lunar},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const auto made = FestivalImporter::event(test.row, test.now, shanghai());
        // Stops the test when one side has a value and the other has not, which makes both
        // dereferences below valid. Rows that rightly build nothing leave the loop right after it.
        ASSERT_EQ(made.has_value(), test.target.has_value());
        if (!made) continue;
        EXPECT_EQ(made->targetDate(), *test.target);
        EXPECT_EQ(made->recurrenceRaw(), test.recurrence);
        EXPECT_EQ(made->calendarKind(), test.kind);
        // A solar day holds no lunar fields at all; zeros or a false leap flag would fail here.
        if (test.kind == CalendarKind::solar) {
            EXPECT_EQ(made->lunarMonth(), std::nullopt);
            EXPECT_EQ(made->lunarDay(), std::nullopt);
            EXPECT_EQ(made->isLeapMonth(), std::nullopt);
        }
        EXPECT_TRUE(FestivalImporter::matches(*made, test.row, shanghai())) << "a built day counts as added";
    }
}

TEST(FestivalImporterTests, BuildingTwiceGivesTwoDays) {
    const Festival row = festival("教师节", "solar", 9, 10);
    const auto first = FestivalImporter::event(row, newYear, shanghai());
    const auto second = FestivalImporter::event(row, newYear, shanghai());
    ASSERT_TRUE(first && second);
    // The same row, moment and zone still give separate identities, so the importer does not
    // itself prevent a second copy; noticing one is the work of matches.
    EXPECT_NE(first->id(), second->id());
}

TEST(FestivalImporterTests, ATermDayIsNamedAfterItsTermAndDatedInTheZone) {
    struct Case {
        TimeZone zone;
        Date target;
    };
    // The term begins after 16:00 UTC on 4 April 2026, when it is already 5 April in Shanghai,
    // eight hours ahead. The one moment therefore gives two calendar dates, and each event must
    // also carry the zone it was dated in.
    for (const Case& test : {Case{shanghai(), shanghaiDate(2026, 4, 5)}, Case{TimeZone::utc(), utcDate(2026, 4, 4)}}) {
        SCOPED_TRACE(test.zone.identifier());
        const auto made = FestivalImporter::event(SolarTerm::qingming, newYear, test.zone);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), "清明");
        EXPECT_EQ(made->calendarKind(), CalendarKind::solar);
        EXPECT_EQ(made->targetDate(), test.target);
        EXPECT_EQ(made->recurrenceRaw(), "solarTerm:qingming");
        EXPECT_EQ(made->note(), "二十四节气 · 春季，每年按实际节气日期更新。");
        EXPECT_EQ(made->lunarMonth(), std::nullopt);
        EXPECT_EQ(made->lunarDay(), std::nullopt);
        EXPECT_EQ(made->isLeapMonth(), std::nullopt);
        EXPECT_EQ(made->dateTimeZoneID(), test.zone.identifier());
    }
    EXPECT_FALSE(FestivalImporter::event(SolarTerm::dongzhi, utcDate(2101, 1, 1), shanghai()))
        << "past the supported years";
}

TEST(FestivalImporterTests, MatchingComparesRulesNeverNames) {
    // Equals the first matching case below except for the deletion date, so the refusal can come
    // from nothing but the trash.
    Event trashed = lunarDay("元宵", 1, 15, true);
    trashed.setDeletedAt(shanghaiDate(2026, 2, 1));
    // Bears another name and last year's date, so a match with 教师节 has to come from the repeating
    // month and day.
    Event solarYearly = day("随便", shanghaiDate(2025, 9, 10), Recurrence::yearly);
    Event lunarOnDate = day("随便", shanghaiDate(2025, 9, 10), Recurrence::yearly);
    // The calendar kind is the one difference from solarYearly, which shows that an equal date and
    // recurrence are not enough.
    lunarOnDate.setCalendarKind(CalendarKind::lunar);
    Event weekday = day("妈妈", shanghaiDate(2026, 5, 10));
    // The raw text spells month 5, ordinal 2, weekday 1, the form in which event stores that same
    // rule.
    weekday.setRecurrenceRaw("yearlyWeekday:5:2:1");
    struct Case {
        const char* label;
        Event kept;
        Festival row;
        bool matches;
        TimeZone zone = shanghai();
    };
    // The refused cases mostly sit one step from a match: a day off, no repetition, a missing
    // month, another weekday. The leap flag is no such step, since a lunar day that has it still
    // matches. In the New York case the zone passed differs from the one the date was made in, and
    // the answer must stay the same.
    const std::vector<Case> cases = {
        {"lunar 1/15 with the leap flag", lunarDay("元宵", 1, 15, true), festival("元宵节", "lunar", 1, 15), true},
        {"trashed", trashed, festival("元宵节", "lunar", 1, 15), false},
        {"no lunar month", lunarDay("元宵", std::nullopt, 15), festival("元宵节", "lunar", 1, 15), false},
        {"lunar day not repeating", lunarDay("元宵", 1, 15, false, Recurrence::none), festival("元宵节", "lunar", 1, 15),
         false},
        {"same name, other date", lunarDay("中秋节", 8, 16), festival("中秋节", "lunar", 8, 15), false},
        {"yearly 09-10 named otherwise", solarYearly, festival("教师节", "solar", 9, 10), true},
        {"read as its own date elsewhere", solarYearly, festival("教师节", "solar", 9, 10), true,
         *TimeZone::named("America/New_York")},
        {"\"Lunar\" as Gregorian", solarYearly, festival("教师节", "Lunar", 9, 10), true},
        {"not repeating on the date", day("随便", shanghaiDate(2025, 9, 10)), festival("教师节", "solar", 9, 10), false},
        {"a lunar day on the date", lunarOnDate, festival("教师节", "solar", 9, 10), false},
        {"the same weekday rule", weekday, festival("母亲节", "solar", 0, 0, YearlyWeekdayRule{5, 2, 1}), true},
        {"another weekday", weekday, festival("x", "solar", 0, 0, YearlyWeekdayRule{5, 2, 7}), false},
        {"a rule on a lunar row", weekday, festival("x", "lunar", 0, 0, YearlyWeekdayRule{5, 2, 1}), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_EQ(FestivalImporter::matches(test.kept, test.row, test.zone), test.matches);
    }
}

// The library never offers a row whose press would do nothing.
TEST(FestivalImporterTests, EveryShippedRowBuildsADay) {
    const auto rows = testing::festivals::shippedFestivals();
    // Without this an empty resource would let the loops below pass with nothing checked.
    ASSERT_FALSE(rows.empty());
    for (const TimeZone& zone : {shanghai(), TimeZone::utc()}) {
        for (const Festival& row : rows) {
            SCOPED_TRACE(zone.identifier() + " " + row.name);
            const auto made = FestivalImporter::event(row, newYear, zone);
            ASSERT_TRUE(made);
            EXPECT_TRUE(FestivalImporter::matches(*made, row, zone));
        }
    }
}

}  // namespace
}  // namespace kelvo
