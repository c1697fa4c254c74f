/*
 * Pins down single rules of ReminderPlanner with dates worked out by hand. The first part feeds
 * days built by reminderDay to plans and checks which reminders exist, when they fire and what
 * they say, above all around clock changes and advance days. The last part hands ready-made lists
 * to budgeted and checks how a limited number of places is shared among the days. Expected
 * instants are written in UTC or with an explicit offset, so they do not depend on the zone rules
 * under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Engine/ReminderPlanner.hpp"

namespace kelvo {
namespace {

using testing::makeDay;
using testing::numberedID;
using testing::offsetDate;
using testing::utcDate;

// The number 1 and the name given here return in the expected plans as numberedID(1) and the
// plan's title, so they cannot be changed on their own.
Event reminderDay(Date target, Recurrence recurrence, int hour, int minute, int advanceDays) {
    Event day = makeDay(1, "纪念日", target, recurrence);
    day.setReminderEnabled(true);
    day.setReminderHour(hour);
    day.setReminderMinute(minute);
    day.setReminderAdvanceDays(advanceDays);
    return day;
}

TEST(ReminderPlannerTests, SettingsOutOfRangeGiveNoPlans) {
    const Date now = utcDate(2024, 6, 1);
    const Event valid = reminderDay(utcDate(2024, 6, 10), Recurrence::weekly, 9, 0, 0);
    // Shows first that the unchanged day fills its list. An empty result below is then due to the
    // one thing its case changes.
    ASSERT_EQ(ReminderPlanner::plans(valid, now, TimeZone::utc(), 3).size(), 3u);

    const struct {
        const char* what;
        void (*change)(Event&);
        int limit;
    } cases[] = {
        {"switched off", [](Event& day) { day.setReminderEnabled(false); }, 3},
        {"hour 24", [](Event& day) { day.setReminderHour(24); }, 3},
        {"hour -1", [](Event& day) { day.setReminderHour(-1); }, 3},
        {"minute 60", [](Event& day) { day.setReminderMinute(60); }, 3},
        {"advance 366", [](Event& day) { day.setReminderAdvanceDays(366); }, 3},
        {"advance -1", [](Event& day) { day.setReminderAdvanceDays(-1); }, 3},
        {"limit 0", [](Event&) {}, 0},
        {"no next date", [](Event& day) { day.setTargetDate(testing::beyondRange); }, 3},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh copy, so the faults do not add up.
        Event day = valid;
        c.change(day);
        EXPECT_TRUE(ReminderPlanner::plans(day, now, TimeZone::utc(), c.limit).empty()) << c.what;
    }
}

TEST(ReminderPlannerTests, AOneTimeDayDueTodayIsRemindedOnlyBeforeItsTime) {
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    const Event day = reminderDay(offsetDate(8, 2024, 6, 1), Recurrence::none, 9, 0, 0);

    // Asks for up to 24 plans, yet a day without repetition yields one at most.
    const auto plans = ReminderPlanner::plans(day, offsetDate(8, 2024, 6, 1, 8), shanghai, 24);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0], (ReminderPlan{numberedID(1), offsetDate(8, 2024, 6, 1), offsetDate(8, 2024, 6, 1, 9),
                                      "纪念日", "就是今天"}));
    EXPECT_TRUE(ReminderPlanner::plans(day, offsetDate(8, 2024, 6, 1, 10), shanghai, 24).empty());
    // Exactly at the reminder time is too late as well.
    EXPECT_TRUE(ReminderPlanner::plans(day, offsetDate(8, 2024, 6, 1, 9), shanghai, 24).empty());
}

TEST(ReminderPlannerTests, AdvanceDaysFireThatManyCalendarDaysBefore) {
    const TimeZone newYork = testing::zone("America/New_York");
    // The clocks move forward on 10 March; the reminder still fires at 07:30 local time.
    const Event day = reminderDay(offsetDate(-4, 2024, 3, 12), Recurrence::yearly, 7, 30, 3);
    // Counting back 72 hours from midnight on 12 March would give 23:00 on the 8th, because the
    // night of the change is an hour short. Counting calendar days gives the 9th, still at UTC-5.
    // In 2025 the 9th is itself the day of the change, and 07:30 is already at UTC-4.
    const auto plans = ReminderPlanner::plans(day, offsetDate(-5, 2024, 3, 1), newYork, 2);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].occurrence, offsetDate(-4, 2024, 3, 12));
    EXPECT_EQ(plans[0].fireDate, offsetDate(-5, 2024, 3, 9, 7, 30));
    EXPECT_EQ(plans[0].body, "还有 3 天");
    EXPECT_EQ(plans[1].occurrence, offsetDate(-4, 2025, 3, 12));
    EXPECT_EQ(plans[1].fireDate, offsetDate(-4, 2025, 3, 9, 7, 30));
}

TEST(ReminderPlannerTests, AReminderDayBeforeTheCommonEraKeepsItsEra) {
    // Five days before 2 January of year 1 is 28 December of 1 BC.
    const Event day = reminderDay(utcDate(1, 1, 2), Recurrence::none, 9, 0, 5);
    // Year 0 in utcDate stands for 1 BC. Were the era lost on the way, the reminder would land in
    // December of year 1, long after the occurrence.
    const auto plans = ReminderPlanner::plans(day, utcDate(0, 12, 1), TimeZone::utc(), 24);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].fireDate, utcDate(0, 12, 28, 9));
    EXPECT_EQ(plans[0].body, "还有 5 天");
}

TEST(ReminderPlannerTests, PassedRemindersAreSkippedAndTheListStillFills) {
    const TimeZone utc = TimeZone::utc();
    // Weekly on Mondays from 2024-01-01, reminded ten days ahead; on Saturday 2024-06-01 the
    // reminders of 3 and 10 June have passed.
    const Event day = reminderDay(utcDate(2024, 1, 1), Recurrence::weekly, 9, 0, 10);
    // The 7 June reminder for 17 June is the first still ahead. The limit counts plans, not
    // occurrences, so the two passed ones do not shorten the list of five.
    const auto plans = ReminderPlanner::plans(day, utcDate(2024, 6, 1, 12), utc, 5);
    ASSERT_EQ(plans.size(), 5u);
    for (std::size_t index = 0; index < plans.size(); ++index) {
        // Steps of exactly 7 times 86400 seconds are right only because UTC has no clock changes.
        EXPECT_EQ(plans[index].occurrence, utcDate(2024, 6, 17).addingTimeInterval(index * 7 * 86400.0));
        EXPECT_EQ(plans[index].fireDate, utcDate(2024, 6, 7, 9).addingTimeInterval(index * 7 * 86400.0));
        EXPECT_EQ(plans[index].body, "还有 10 天");
    }
}

TEST(ReminderPlannerTests, AYearAheadOfAWeeklyDayPassesOverAYearOfOccurrences) {
    const TimeZone utc = TimeZone::utc();
    // Every Monday's reminder until 2025-06-02 would fire before now.
    const Event day = reminderDay(utcDate(2024, 1, 1), Recurrence::weekly, 9, 0, 365);
    const auto plans = ReminderPlanner::plans(day, utcDate(2024, 6, 1, 12), utc, 3);
    ASSERT_EQ(plans.size(), 3u);
    // Of the Mondays still to come, the 52 from 2024-06-03 to 2025-05-26 have had their reminder
    // already. 2025-06-02 less 365 days is 2024-06-02, whose 09:00 lies 21 hours after now. The
    // search must go on far beyond the limit of 3 to get there.
    EXPECT_EQ(plans[0].occurrence, utcDate(2025, 6, 2));
    EXPECT_EQ(plans[0].fireDate, utcDate(2024, 6, 2, 9));
    EXPECT_EQ(plans[0].body, "还有 365 天");
    EXPECT_EQ(plans[2].occurrence, utcDate(2025, 6, 16));
}

TEST(ReminderPlannerTests, PlanIdCarriesTheFireDateInWholeSeconds) {
    // The two dates differ so that the id shows which one it uses: 86400 is the fire date, not the
    // occurrence. Its fraction of .75 is cut off; rounding would give 86401.
    const ReminderPlan plan{numberedID(1), Date::fromSecondsSince1970(172800), Date::fromSecondsSince1970(86400.75),
                            "t", "b"};
    EXPECT_EQ(plan.id(), "kelvo-event-00000000-0000-0000-0000-000000000001-86400");
    // The id is parsed from lower case but written in upper case. A default Date is the start of
    // 2001, which is 978307200 seconds after 1970.
    const ReminderPlan other{*UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), Date(), Date(), "", ""};
    EXPECT_EQ(other.id(), "kelvo-event-E621E1F8-C36C-495A-93FC-0C247A3E6E5F-978307200");
}

TEST(ReminderPlannerTests, SkippedTimesFireAtTheJumpAndRepeatedTimesAtTheFirstInstant) {
    // For New York the table tries both edges of the gap: 02:00 is the first skipped time and
    // 03:00 the first that exists again, and both give 07:00 UTC, while 01:59 is still a normal
    // time one minute earlier.
    const struct {
        const char* zone;
        Date target;
        int hour, minute;
        Date expected;
        const char* body;
    } cases[] = {
        // 02:30 does not exist on 10 March 2024 in New York: the clocks jump from 02:00 to 03:00.
        {"America/New_York", utcDate(2024, 3, 10, 5), 2, 30, utcDate(2024, 3, 10, 7), "就是今天"},
        {"America/New_York", utcDate(2024, 3, 10, 5), 2, 0, utcDate(2024, 3, 10, 7), "就是今天"},
        {"America/New_York", utcDate(2024, 3, 10, 5), 3, 0, utcDate(2024, 3, 10, 7), "就是今天"},
        {"America/New_York", utcDate(2024, 3, 10, 5), 1, 59, utcDate(2024, 3, 10, 6, 59), "就是今天"},
        // 01:30 happens twice on 3 November 2024: first at 05:30 UTC, again at 06:30 UTC.
        {"America/New_York", utcDate(2024, 11, 3, 4), 1, 30, utcDate(2024, 11, 3, 5, 30), "就是今天"},
        // São Paulo skipped midnight on 4 November 2018: the day starts at 01:00.
        {"America/Sao_Paulo", utcDate(2018, 11, 4, 3), 0, 0, utcDate(2018, 11, 4, 3), "就是今天"},
        {"America/Sao_Paulo", utcDate(2018, 11, 4, 3), 0, 45, utcDate(2018, 11, 4, 3), "就是今天"},
        {"America/Sao_Paulo", utcDate(2018, 11, 4, 3), 1, 15, utcDate(2018, 11, 4, 3, 15), "就是今天"},
        // Pyongyang jumped from 23:30 on 4 May 2018 straight to midnight: 23:45 fires at that
        // midnight, already the next day.
        {"Asia/Pyongyang", utcDate(2018, 5, 3, 15, 30), 23, 45, utcDate(2018, 5, 4, 15), "已经过去了 1 天"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
        const TimeZone zone = testing::zone(c.zone);
        Event day = reminderDay(c.target, Recurrence::none, c.hour, c.minute, 0);
        day.setDateTimeZoneID(std::string(c.zone));
        // Three days before the target is early enough for the reminder to lie ahead, so every
        // case must give exactly one plan.
        const auto plans = ReminderPlanner::plans(day, c.target.addingTimeInterval(-3 * 86400), zone, 24);
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0].fireDate, c.expected);
        EXPECT_EQ(plans[0].body, c.body);
    }
}

TEST(ReminderPlannerTests, AJumpAtTheEndOfADayLeavesLaterRemindersInPlace) {
    const TimeZone pyongyang = testing::zone("Asia/Pyongyang");
    // Weekly from Friday 2018-05-04, whose 23:45 the zone skipped; from then on it is UTC+9.
    Event day = reminderDay(utcDate(2018, 5, 3, 15, 30), Recurrence::weekly, 23, 45, 0);
    day.setDateTimeZoneID(std::string("Asia/Pyongyang"));
    // The first reminder fires at the jump, 15:00 UTC on 4 May. The following weeks have a real
    // 23:45, which at UTC+9 is 14:45 UTC. A planner that carried the first instant forward by
    // whole weeks would be 15 minutes late.
    const auto plans = ReminderPlanner::plans(day, utcDate(2018, 5, 1), pyongyang, 3);
    std::vector<Date> fireDates;
    for (const ReminderPlan& plan : plans) fireDates.push_back(plan.fireDate);
    EXPECT_EQ(fireDates, (std::vector<Date>{utcDate(2018, 5, 4, 15), utcDate(2018, 5, 11, 14, 45),
                                            utcDate(2018, 5, 18, 14, 45)}));
}

// Makes a list of plans one hour apart for one day. The index in the body tells the plans of a
// list apart, and the occurrence is merely set to the fire date, as these tests do not depend on
// it.
std::vector<ReminderPlan> hourlyPlans(int number, Date first, int count) {
    std::vector<ReminderPlan> plans;
    for (int index = 0; index < count; ++index) {
        const Date fire = first.addingTimeInterval(index * 3600.0);
        plans.push_back(ReminderPlan{numberedID(number), fire, fire, std::to_string(number), std::to_string(index)});
    }
    return plans;
}

TEST(ReminderPlannerTests, BudgetGivesEveryDayItsFirstReminderBeforeAnySecond) {
    // Day 1 starts latest but gets its first plan before the others' seconds.
    const std::vector<std::vector<ReminderPlan>> lists{
        hourlyPlans(1, utcDate(2024, 6, 3), 24),
        {},
        hourlyPlans(2, utcDate(2024, 6, 1), 24),
        hourlyPlans(3, utcDate(2024, 6, 2), 24),
    };
    // The result is not sorted as a whole: first come the first plans of all days by fire date,
    // then the others by fire date. So day 1's plan of 3 June stands before day 2's second plan of
    // 1 June.
    const auto kept = ReminderPlanner::budgeted(lists, 60);
    ASSERT_EQ(kept.size(), 60u);
    EXPECT_EQ(kept[0], lists[2][0]);
    EXPECT_EQ(kept[1], lists[3][0]);
    EXPECT_EQ(kept[2], lists[0][0]);
    // Then the 57 earliest of the other 69: day 2's 23, day 3's 23 and 11 of day 1's.
    std::vector<ReminderPlan> rest;
    for (const auto& list : lists) {
        // An empty list has no first plan to leave out, and begin() + 1 would point past its end.
        if (!list.empty()) rest.insert(rest.end(), list.begin() + 1, list.end());
    }
    std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
    rest.resize(57);
    EXPECT_EQ(std::vector<ReminderPlan>(kept.begin() + 3, kept.end()), rest);
    // Index 11 is the last of day 1's eleven further plans, since index 0 was already given out in
    // the first round.
    EXPECT_EQ(kept.back(), lists[0][11]);

    EXPECT_TRUE(ReminderPlanner::budgeted(lists, 0).empty());
    EXPECT_TRUE(ReminderPlanner::budgeted(lists, -1).empty());
    // With fewer places than days, the earliest first reminders win and day 1 gets none.
    EXPECT_EQ(ReminderPlanner::budgeted(lists, 2), (std::vector<ReminderPlan>{lists[2][0], lists[3][0]}));
    // Places beyond the 3 times 24 plans stay unused.
    EXPECT_EQ(ReminderPlanner::budgeted(lists, 500).size(), 72u);
}

TEST(ReminderPlannerTests, BudgetKeepsListOrderForEqualFireDates) {
    // With all four plans at the same moment, only the round and the position of the list can
    // decide the order.
    const Date same = utcDate(2024, 6, 1, 9);
    const std::vector<std::vector<ReminderPlan>> lists{
        {ReminderPlan{numberedID(1), same, same, "a", "first"}, ReminderPlan{numberedID(1), same, same, "a", "second"}},
        {ReminderPlan{numberedID(2), same, same, "b", "first"}, ReminderPlan{numberedID(2), same, same, "b", "second"}},
    };
    const auto kept = ReminderPlanner::budgeted(lists, 4);
    // Both first plans come before both second ones, and within each round the first list leads.
    // An unstable sort could swap them.
    EXPECT_EQ(kept, (std::vector<ReminderPlan>{lists[0][0], lists[1][0], lists[0][1], lists[1][1]}));
}

}  // namespace
}  // namespace kelvo
