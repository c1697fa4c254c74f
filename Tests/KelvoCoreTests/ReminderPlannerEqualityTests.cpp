/*
 * Compares ReminderPlanner with the slow reference planner on ten thousand random days, spread
 * over scenes of a time zone and a moment. Each scene's days are planned one by one with both
 * planners. The reference lists then go through ReminderPlanner::budgeted, whose result
 * budgetedPlans must match when it is given the days themselves. The generator has a fixed seed
 * and is passed from day to day, so adding or removing a single draw in randomDay changes the days
 * that follow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Engine/ReminderPlanner.hpp"
#include "ReminderPlannerReference.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

// A moment and zone around which the days of one group are planned: clock changes of every
// shape (skipped and repeated hours, a skipped midnight, a jump ending the day, a day left out),
// the ends of the lunar table and of the supported range.
struct Scene {
    const char* zone;
    Date now;
};

// randomDay picks foreign zones from this table with the fixed index range 0 to 11, so a change in
// the number of scenes must be carried over there.
const Scene scenes[] = {
    {"Asia/Shanghai", utcDate(2024, 6, 1, 12)},
    {"America/New_York", utcDate(2024, 3, 1, 15, 20)},
    {"Asia/Taipei", utcDate(1979, 6, 20, 3)},
    {"America/Santiago", utcDate(2024, 3, 25, 2)},
    {"America/Santiago", utcDate(2022, 8, 30, 23)},
    {"Pacific/Apia", utcDate(2011, 12, 20, 8)},
    {"Asia/Pyongyang", utcDate(2018, 4, 28)},
    {"America/Sao_Paulo", utcDate(2018, 10, 25, 18)},
    {"Australia/Lord_Howe", utcDate(2024, 3, 20, 9)},
    {"Pacific/Kiritimati", utcDate(1994, 12, 20)},
    {"Europe/London", utcDate(2099, 6, 1, 23, 59)},
    {"Asia/Shanghai", utcDate(1901, 2, 1)},
};

// Random days of every repetition, around the scene's now or its zone's clock changes.
Event randomDay(std::mt19937& random, int number, const Scene& scene) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Half the days lie within 40 days of now, the others within 45 years. The range reaches only
    // an eighth as far ahead, 5 days or about 5.6 years, so that repeating days have mostly begun
    // already.
    const double spread = pick(0, 1) == 0 ? 40.0 * 86400 : 45.0 * 365 * 86400;
    Date target = scene.now.addingTimeInterval(std::uniform_real_distribution<double>(-spread, spread / 8)(random));
    // Keeps the target in the supported range. It matters for the scene of 2099, from which 5.6
    // years ahead would reach 2105.
    target = std::max(utcDate(1, 1, 2), std::min(target, utcDate(2100, 12, 31)));
    Event day = testing::makeDay(number, "日子 " + std::to_string(number), target);
    switch (pick(0, 8)) {
        case 0: day.setRecurrence(Recurrence::none); break;
        case 1: day.setRecurrence(Recurrence::weekly); break;
        case 2:
            day.setRecurrence(Recurrence::monthly);
            day.setMonthlyPolicy(pick(0, 1) ? MonthlyPolicy::monthEnd : MonthlyPolicy::fixedDay);
            break;
        case 3:
            day.setRecurrence(Recurrence::yearly);
            day.setLeapDayPolicy(pick(0, 1) ? LeapDayPolicy::februaryEnd : LeapDayPolicy::exactDate);
            // Integer division rounds the year down to a multiple of four: 1990 becomes 1988 and
            // 2030 becomes 2028. All years from 1988 to 2028 found this way are leap years, so 29
            // February exists.
            if (pick(0, 2) == 0) day.setTargetDate(utcDate(pick(1990, 2030) / 4 * 4, 2, 29, pick(0, 23)));
            break;
        case 4:
        case 5:
            day.setCalendarKind(CalendarKind::lunar);
            day.setLunarMonth(pick(1, 12));
            // Day 30 is drawn far more often than its share, because a lunar month has either 29
            // or 30 days and its last day is where planners are likely to differ.
            day.setLunarDay(pick(0, 3) == 0 ? 30 : pick(1, 30));
            day.setIsLeapMonth(pick(0, 2) == 0);
            day.setRecurrence(Recurrence::lunarYearly);
            break;
        case 6:
            day.setWeekdayRule(YearlyWeekdayRule{pick(1, 12), pick(0, 5) == 0 ? -1 : pick(1, 5), pick(1, 7)});
            break;
        case 7: day.setSolarTerm(SolarTerm::allCases()[static_cast<std::size_t>(pick(0, 23))]); break;
        default:
            // Daily-dense dates right at the zone's changes.
            day.setRecurrence(Recurrence::weekly);
            // From 3 days before now to almost 21 days after it. In New York, for example, now is
            // 1 March 2024 and the clocks change on the 10th.
            day.setTargetDate(scene.now.addingTimeInterval(pick(-3, 20) * 86400.0 + pick(0, 86399)));
            break;
    }
    // Half the days carry the scene's zone as their own, a quarter the zone of a random scene, and
    // the rest keep what makeDay gave them.
    const int own = pick(0, 3);
    if (own < 2) day.setDateTimeZoneID(std::string(scene.zone));
    if (own == 2) day.setDateTimeZoneID(std::string(scenes[static_cast<std::size_t>(pick(0, 11))].zone));
    day.setReminderEnabled(true);
    day.setReminderHour(pick(0, 23));
    // Half the times fall on a quarter hour, to hit the exact edges of clock changes, which random
    // minutes would seldom do.
    day.setReminderMinute(pick(0, 1) ? pick(0, 3) * 15 : pick(0, 59));
    const int advance = pick(0, 2);
    // A third fire on the day itself, a third up to 10 days ahead and a third up to 365, the
    // largest advance the planner accepts.
    day.setReminderAdvanceDays(advance == 0 ? 0 : advance == 1 ? pick(1, 10) : pick(0, 365));
    return day;
}

std::string describe(const Event& day) {
    return day.name() + " " + day.recurrenceRaw() + " target " + std::to_string(day.targetDate().timeIntervalSince1970()) +
           " lunar " + std::to_string(day.lunarMonth().value_or(0)) + "/" + std::to_string(day.lunarDay().value_or(0)) +
           (day.isLeapMonth().value_or(false) ? " leap" : "") + " own zone " + day.dateTimeZoneID().value_or("-") +
           " at " + std::to_string(day.reminderHour()) + ":" + std::to_string(day.reminderMinute()) + " advance " +
           std::to_string(day.reminderAdvanceDays());
}

TEST(ReminderPlannerEqualityTests, TenThousandRandomDaysPlanAsTheReferenceDoes) {
    std::mt19937 random(20240601);
    constexpr int dayCount = 10000;
    constexpr std::size_t sceneCount = std::size(scenes);
    std::vector<std::vector<EventReference>> groups(sceneCount);
    for (int number = 0; number < dayCount; ++number) {
        // Deals the days out in turn: with 12 scenes the first four get 834 days and the others
        // 833.
        const std::size_t scene = static_cast<std::size_t>(number) % sceneCount;
        groups[scene].push_back(std::make_shared<const Event>(randomDay(random, number, scenes[scene])));
    }

    int mismatches = 0;
    std::size_t planned = 0;
    for (std::size_t scene = 0; scene < sceneCount; ++scene) {
        const TimeZone zone = testing::zone(scenes[scene].zone);
        const Date now = scenes[scene].now;
        SCOPED_TRACE(std::string(scenes[scene].zone) + " at " + std::to_string(now.timeIntervalSince1970()));
        // Per day as the notification service asks, and a short list that leaves walks unfinished.
        std::vector<std::vector<ReminderPlan>> expected;
        std::vector<std::vector<ReminderPlan>> expectedShort;
        for (const EventReference& day : groups[scene]) {
            // The lists keep the order of groups[scene]. Budgeting breaks ties between equal fire
            // dates by list order, so another order here could give false differences.
            expected.push_back(testing::referenceReminderPlans(*day, now, zone, 24));
            expectedShort.push_back(testing::referenceReminderPlans(*day, now, zone, 3));
            planned += expected.back().size();
            // Every mismatch is counted but only the first five are described, which keeps the
            // output readable when the planner is broken for many days.
            if (ReminderPlanner::plans(*day, now, zone, 24) != expected.back() && ++mismatches <= 5) {
                ADD_FAILURE() << "plans differ for " << describe(*day);
            }
        }
        // Capacities 1 and 60 are below the number of days in a scene, so not every day can get a
        // plan; 1000 is above it and leaves room for second reminders.
        for (const int capacity : {60, 1, 1000}) {
            EXPECT_EQ(ReminderPlanner::budgetedPlans(groups[scene], now, zone, 24, capacity),
                      ReminderPlanner::budgeted(expected, capacity))
                << "capacity " << capacity;
        }
        EXPECT_EQ(ReminderPlanner::budgetedPlans(groups[scene], now, zone, 3, 60),
                  ReminderPlanner::budgeted(expectedShort, 60));
    }
    EXPECT_EQ(mismatches, 0);
    // The set is worth its time only when it plans plenty.
    EXPECT_GT(planned, static_cast<std::size_t>(dayCount) * 5);
}

}  // namespace
}  // namespace kelvo
