/*
 * Checks EventListSnapshot against a slow but simple reference. Days are generated at random or
 * placed at year boundaries, each is asked for its own countdown, and the snapshot built from the
 * same days must give the same countdowns, order, pin, featured day and today's count. The last
 * test compares the repetition a day keeps in memory with a fresh reading of its string. The
 * scenes table supplies zones and moments to the random tests, and fixed seeds repeat the same
 * run. Days sharing an id count once, with the first one winning, in the reference as in the
 * snapshot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDates.hpp"
#include "KelvoCore/Dates/HKOLunarCalendar.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"
#include "KelvoCore/Engine/EventSorting.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"

namespace kelvo {
namespace {

using testing::utcDate;

// A moment and zone at which one group of days is listed: clock changes of every shape (skipped
// and repeated hours, a skipped midnight, a day left out), the ends of the lunar table and of the
// supported range, and moments outside it.
struct Scene {
    const char* zone;
    Date now;
};

// Position matters: randomDay takes foreign zones from the first eleven entries by index, and the
// large test deals days out by number modulo the table's size. The last scene has a now that is
// not a number, for which no ordinary date arithmetic holds.
const Scene scenes[] = {
    {"Asia/Shanghai", utcDate(2024, 6, 1, 12)},
    {"America/New_York", utcDate(2024, 3, 10, 6, 30)},
    {"Asia/Taipei", utcDate(1979, 6, 30, 16, 30)},
    {"America/Santiago", utcDate(2024, 4, 7, 3, 30)},
    {"America/Sao_Paulo", utcDate(2018, 11, 4, 2, 30)},
    {"Pacific/Apia", utcDate(2011, 12, 29, 10)},
    {"Pacific/Kiritimati", utcDate(1994, 12, 30, 12)},
    {"Australia/Lord_Howe", utcDate(2024, 4, 6, 15)},
    {"Europe/Dublin", utcDate(2100, 12, 31, 23)},
    {"Asia/Shanghai", utcDate(1901, 2, 19, 16)},
    {"UTC", utcDate(1, 1, 3)},
    {"Asia/Shanghai", utcDate(2101, 1, 1, 12)},
    {"Europe/Berlin", Date(std::nan(""))},
};

// Random days of every repetition and unit, around the scene's now or far from it, with some
// stored forms that name no date and some targets outside the supported range.
Event randomDay(std::mt19937& random, int number, const Scene& scene) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // A now that is not finite cannot serve as the centre of a random range, so such a scene draws
    // its targets around a fixed moment.
    const Date around = scene.now.isFinite() ? scene.now : utcDate(2024, 6, 1);
    const double spread = pick(0, 1) == 0 ? 40.0 * 86400 : 45.0 * 365 * 86400;
    // The range leans to the past: from 40 days before to 10 days after, or from about 45 years
    // before to about 11 years after. Repeating days thus often have an anchor long gone and must
    // find their next date.
    Date target = around.addingTimeInterval(std::uniform_real_distribution<double>(-spread, spread / 4)(random));
    // Keeps the draw inside the supported range, which the scene in year 1 would otherwise leave
    // at once. The next line comes after it because the clamp would pull beyondRange back inside.
    target = std::max(utcDate(1, 1, 2), std::min(target, utcDate(2100, 12, 31)));
    if (pick(0, 60) == 0) target = testing::beyondRange;
    // Only four creation moments exist, so many days tie on it and the sorting has to settle their
    // order by something else.
    const Date created = utcDate(2020, 1, 1).addingTimeInterval(pick(0, 3) * 86400.0);
    Event day = testing::makeDay(number, "日子 " + std::to_string(number), target, Recurrence::none, created);
    // Eleven outcomes: cases 4 and 5 share the lunar branch and 9 and 10 reach the default, so
    // those two kinds come up twice as often as the others.
    switch (pick(0, 10)) {
        case 0: break;
        case 1: day.setRecurrence(Recurrence::weekly); break;
        case 2:
            day.setRecurrence(Recurrence::monthly);
            day.setMonthlyPolicy(pick(0, 1) ? MonthlyPolicy::monthEnd : MonthlyPolicy::fixedDay);
            break;
        case 3:
            day.setRecurrence(Recurrence::yearly);
            day.setLeapDayPolicy(pick(0, 1) ? LeapDayPolicy::februaryEnd : LeapDayPolicy::exactDate);
            // Integer division rounds the year down to a multiple of four, so 1990 gives 1988 and
            // 2030 gives 2028. The years this can yield are all leap years, so 29 February exists.
            // The line replaces the target drawn above, even beyondRange.
            if (pick(0, 2) == 0) day.setTargetDate(utcDate(pick(1990, 2030) / 4 * 4, 2, 29, pick(0, 23)));
            break;
        case 4:
        case 5:
            day.setCalendarKind(CalendarKind::lunar);
            day.setLunarMonth(pick(1, 12));
            // Day 30 is drawn far more often than the others because a lunar month may have only
            // 29 days, and the leap flag below is set without asking whether that month is ever a
            // leap month. Both make dates that are absent in many years.
            day.setLunarDay(pick(0, 3) == 0 ? 30 : pick(1, 30));
            day.setIsLeapMonth(pick(0, 2) == 0);
            day.setRecurrence(pick(0, 4) == 0 ? Recurrence::none : Recurrence::lunarYearly);
            break;
        case 6:
            day.setWeekdayRule(YearlyWeekdayRule{pick(1, 12), pick(0, 5) == 0 ? -1 : pick(1, 5), pick(1, 7)});
            break;
        case 7: day.setSolarTerm(SolarTerm::allCases()[static_cast<std::size_t>(pick(0, 23))]); break;
        case 8: {
            // The strings go in raw, past the typed setters, so the date logic also meets forms
            // such as solarTerm with no term behind it or Weekly with a capital.
            const char* odd[] = {"solarTerm", "yearlyWeekday", "Weekly", "monthly:monthEnd", "yearly:februaryEnd"};
            day.setRecurrenceRaw(odd[pick(0, 4)]);
            break;
        }
        default:
            // Dense dates right at the zone's changes.
            day.setRecurrence(pick(0, 1) ? Recurrence::weekly : Recurrence::none);
            // Reaches from three days before the scene's moment to just under 21 days after it.
            // The clamp is not applied again, so scenes at either end of the supported range also
            // get targets beyond it.
            day.setTargetDate(around.addingTimeInterval(pick(-3, 20) * 86400.0 + pick(0, 86399)));
            break;
    }
    // Half the days store the scene's own zone, a quarter store a zone from the table and a
    // quarter store none, which covers days that agree with the listing zone, differ from it or
    // depend on it.
    const int own = pick(0, 3);
    if (own < 2) day.setDateTimeZoneID(std::string(scene.zone));
    if (own == 2) day.setDateTimeZoneID(std::string(scenes[static_cast<std::size_t>(pick(0, 10))].zone));
    day.setDisplayUnit(DisplayUnit::allCases()[static_cast<std::size_t>(pick(0, 3))]);
    if (pick(0, 9) == 0) day.setDeletedAt(around);
    return day;
}

std::vector<std::string> idsOf(std::span<const EventReference> days) {
    std::vector<std::string> ids;
    for (const EventReference& day : days) ids.push_back(day->id().uuidString());
    return ids;
}

// The list as each day's own countdown makes it: the first day of each id lists, with or without one.
CountdownMap referenceCountdowns(const std::vector<EventReference>& days, Date now, const TimeZone& zone) {
    CountdownMap countdowns;
    // Duplicates go before countdowns are made. Were they skipped only on insertion, a later day
    // could supply a countdown for an id whose first day has none.
    for (const EventReference& day : EventIdentity::unique(days)) {
        if (auto countdown = day->countdown(now, zone)) countdowns.emplace(day->id(), std::move(*countdown));
    }
    return countdowns;
}

std::string describe(const Event& day) {
    return day.name() + " " + day.recurrenceRaw() + " target " + std::to_string(day.targetDate().timeIntervalSince1970()) +
           " lunar " + std::to_string(day.lunarMonth().value_or(0)) + "/" + std::to_string(day.lunarDay().value_or(0)) +
           (day.isLeapMonth().value_or(false) ? " leap" : "") + " own zone " + day.dateTimeZoneID().value_or("-") +
           " unit " + std::string(day.displayUnit().rawValue());
}

std::string describe(const std::optional<CountdownResult>& countdown) {
    if (!countdown) return "none";
    return std::to_string(countdown->signedDays) + " \"" + countdown->text + "\" \"" + countdown->unitText + "\"";
}

// The featured day, the rest and today's count as read from the order and the countdowns: the
// pin, else the first day due today or later, else the first with a countdown.
struct Choice {
    std::optional<std::string> featured;
    std::vector<std::string> remaining;
    int todayCount = 0;

    bool operator==(const Choice&) const = default;
};

Choice choiceOf(const EventListSnapshot& snapshot) {
    return {snapshot.featured() ? std::optional(snapshot.featured()->id().uuidString()) : std::nullopt,
            idsOf(snapshot.remaining()), snapshot.todayCount()};
}

Choice referenceChoice(const std::vector<EventReference>& ordered, const CountdownMap& countdowns,
                       const EventReference& pinned) {
    EventReference featured = pinned;
    EventReference firstWithCountdown;
    for (const EventReference& day : ordered) {
        // A given pin ends the loop at once, and so does the first day found due today or later. A
        // past day is only remembered: with countdowns of -5 and then 2, the day at 2 is featured
        // and the -5 stays unused.
        if (featured) break;
        const auto found = countdowns.find(day->id());
        if (found == countdowns.end()) continue;
        if (found->second.signedDays >= 0) {
            featured = day;
        } else if (!firstWithCountdown) {
            firstWithCountdown = day;
        }
    }
    if (!featured) featured = firstWithCountdown;
    Choice choice;
    if (featured) choice.featured = featured->id().uuidString();
    for (const EventReference& day : ordered) {
        // Compared by id, and with nothing featured the whole list remains.
        if (!featured || day->id() != featured->id()) choice.remaining.push_back(day->id().uuidString());
    }
    // Counts over the map, so a featured day due today is included and an id counts once.
    for (const auto& [id, countdown] : countdowns) choice.todayCount += countdown.signedDays == 0 ? 1 : 0;
    return choice;
}

// Every day whose countdown differs from its own, the first few described.
int mismatchesOf(const CountdownMap& countdowns, const CountdownMap& expected, const std::vector<EventReference>& days) {
    int mismatches = 0;
    // Looks only at ids that occur in days, so a surplus entry in the countdowns goes unnoticed
    // here. The large test compares the map sizes as well for that reason.
    for (const EventReference& day : EventIdentity::unique(days)) {
        const auto found = countdowns.find(day->id());
        const auto wanted = expected.find(day->id());
        const auto actual = found == countdowns.end() ? std::nullopt : std::optional(found->second);
        const auto reference = wanted == expected.end() ? std::nullopt : std::optional(wanted->second);
        if (actual == reference) continue;
        // All differences are counted but just the first five are printed, so that a broad failure
        // stays readable.
        if (++mismatches <= 5) {
            ADD_FAILURE() << describe(*day) << ": " << describe(actual) << " instead of " << describe(reference);
        }
    }
    return mismatches;
}

TEST(EventListSnapshotEqualityTests, TenThousandRandomDaysListAsTheirOwnCountdownsDo) {
    std::mt19937 random(20240602);
    constexpr int dayCount = 10000;
    constexpr std::size_t sceneCount = std::size(scenes);
    std::vector<std::vector<EventReference>> groups(sceneCount);
    for (int number = 0; number < dayCount; ++number) {
        // Days are dealt out in turn, which gives each of the 13 scenes 769 or 770 of them.
        const std::size_t scene = static_cast<std::size_t>(number) % sceneCount;
        // Now and then a second day under an id already listed.
        const int id = number > 100 && number % 37 == 0 ? number - 13 * static_cast<int>(sceneCount) : number;
        // The id is shifted by a multiple of the scene count, so a repeated id lands in the group
        // that holds the earlier day. Number 185 becomes id 16, and both leave remainder 3 when
        // divided by 13. The rest of the day is drawn afresh, so the two differ.
        groups[scene].push_back(std::make_shared<const Event>(randomDay(random, id, scenes[scene])));
    }

    std::size_t counted = 0;
    for (std::size_t scene = 0; scene < sceneCount; ++scene) {
        const TimeZone zone = testing::zone(scenes[scene].zone);
        const Date now = scenes[scene].now;
        const std::vector<EventReference>& days = groups[scene];
        SCOPED_TRACE(std::string(scenes[scene].zone) + " at " + std::to_string(now.timeIntervalSince1970()));
        const CountdownMap expected = referenceCountdowns(days, now, zone);
        // Summed over the scenes for the final check, which wants more than 6000 countdowns out of
        // the 10000 days.
        counted += expected.size();

        // Pinned: a day with a countdown, one without, an id not in the list, none.
        std::vector<std::optional<UUID>> pins{std::nullopt, testing::numberedID(999999)};
        for (const EventReference& day : days) {
            // The size of pins says what is still wanted: at 2 the first day with a countdown, at
            // 3 the next day without one, at 4 nothing. If no day has a countdown, the list stays
            // at two pins.
            if (pins.size() < 4 && expected.contains(day->id()) == (pins.size() == 2)) pins.push_back(day->id());
        }
        for (const SortMode mode : SortMode::allCases()) {
            for (const auto& pin : pins) {
                const EventListSnapshot snapshot(days, mode, now, zone, pin);
                // Wrong countdowns would upset order and choice as well, so the test stops here
                // and does not report the consequences.
                ASSERT_EQ(mismatchesOf(snapshot.countdowns(), expected, days), 0);
                EXPECT_EQ(snapshot.countdowns().size(), expected.size());
                const bool honoured = pin && expected.contains(*pin);
                EXPECT_EQ(idsOf(snapshot.ordered()),
                          idsOf(EventSorting::sorted(days, mode, expected, honoured ? pin : std::nullopt)));
                EXPECT_EQ(snapshot.pinned() ? std::optional(snapshot.pinned()->id()) : std::nullopt,
                          honoured ? pin : std::nullopt);
                // Built on the snapshot's own order and pin, which the lines above have just
                // checked, so a failure here points at the choice of featured day or the count.
                EXPECT_EQ(choiceOf(snapshot), referenceChoice(snapshot.ordered(), expected, snapshot.pinned()));
            }
        }
    }
    // The set is worth its time only when most days have a countdown.
    EXPECT_GT(counted, static_cast<std::size_t>(dayCount) * 6 / 10);
}

// Targets either side of a local midnight where a year or a lunar year turns, where the year an
// anchor is read in changes: solar terms and lunar dates there list as their own countdowns do.
TEST(EventListSnapshotEqualityTests, AnchorsAtTheTurnOfTheirYearsListAsTheirOwnCountdownsDo) {
    std::vector<std::int64_t> turns;
    for (const int year : {1901, 1902, 1950, 2024, 2025, 2099, 2100}) turns.push_back(daysFromCivil(year, 1, 1));
    for (const HKOLunarCalendar::Month& month : HKOLunarCalendar::months()) {
        // Sampling keeps the run short: years divisible by 23, such as 1909 and 2024, plus 1901
        // and 2100.
        const bool sampled = month.solarYear % 23 == 0 || month.solarYear == 1901 || month.solarYear == 2100;
        if (month.number == 1 && !month.isLeap && sampled) turns.push_back(month.start);
    }
    // Days 29 and 30 of the twelfth month both appear because that month can end on either. The
    // leap sixth and fourth months exist in few years, and the weekly row pairs a lunar date with
    // a repetition that is not lunar.
    const struct {
        int month;
        int day;
        bool isLeapMonth;
        Recurrence recurrence;
    } lunarDates[] = {{12, 30, false, Recurrence::lunarYearly}, {12, 29, false, Recurrence::none},
                      {1, 1, false, Recurrence::lunarYearly},   {1, 1, false, Recurrence::weekly},
                      {6, 30, true, Recurrence::lunarYearly},   {4, 1, true, Recurrence::none}};
    for (const char* name : {"Asia/Shanghai", "America/New_York", "UTC"}) {
        SCOPED_TRACE(name);
        const TimeZone zone = testing::zone(name);
        const Calendar& calendar = DateEngine::gregorianCalendar(zone);
        std::vector<EventReference> days;
        // The callers alternate the flag by the number of days so far, so half the days store the
        // zone and half leave it to the one passed in.
        const auto add = [&](Event day, bool hasOwnZone) {
            if (hasOwnZone) day.setDateTimeZoneID(name);
            days.push_back(std::make_shared<const Event>(std::move(day)));
        };
        for (const std::int64_t turn : turns) {
            const std::optional<Date> midnight = calendar.startOfExistingDay(civilFromDays(turn));
            // A local day may be missing from a zone, in which case there is no midnight to
            // dereference below.
            ASSERT_TRUE(midnight);
            // Half an hour either way puts the target on the two sides of the turn, though the
            // moments are only an hour apart.
            for (const double offset : {-1800.0, 1800.0}) {
                const Date target = midnight->addingTimeInterval(offset);
                for (const SolarTerm term : SolarTerm::allCases()) {
                    Event day = testing::makeDay(static_cast<int>(days.size()) + 1, "节气", target);
                    day.setSolarTerm(term);
                    add(std::move(day), days.size() % 2 == 0);
                }
                for (const auto& lunar : lunarDates) {
                    Event day = testing::makeDay(static_cast<int>(days.size()) + 1, "农历", target, lunar.recurrence);
                    day.setCalendarKind(CalendarKind::lunar);
                    day.setLunarMonth(lunar.month);
                    day.setLunarDay(lunar.day);
                    day.setIsLeapMonth(lunar.isLeapMonth);
                    add(std::move(day), days.size() % 2 == 0);
                }
            }
        }
        for (const Date now :
             {utcDate(1901, 3, 1), utcDate(1950, 1, 1), utcDate(2024, 12, 31, 20), utcDate(2100, 6, 1)}) {
            SCOPED_TRACE(std::to_string(now.timeIntervalSince1970()));
            const EventListSnapshot snapshot(days, SortMode::daysAsc, now, zone, std::nullopt);
            EXPECT_EQ(mismatchesOf(snapshot.countdowns(), referenceCountdowns(days, now, zone), days), 0);
        }
    }
}

// The day's fields as the date logic sees them, with the repetition read from the string alone.
EventDates readFromString(const Event& day) {
    // Carries none of the repetition the event keeps, so its schedule must be worked out from
    // recurrenceRaw. The zone ID goes in as a view, so the result must not outlive the day.
    return EventDates{
        .calendarKind = day.calendarKind(),
        .targetDate = day.targetDate(),
        .lunarMonth = day.lunarMonth(),
        .lunarDay = day.lunarDay(),
        .isLeapMonth = day.isLeapMonth(),
        .recurrenceRaw = day.recurrenceRaw(),
        .startDate = day.startDate(),
        .createdAt = day.createdAt(),
        .dateTimeZoneID = day.dateTimeZoneID() ? std::optional<std::string_view>(*day.dateTimeZoneID()) : std::nullopt,
    };
}

// A day keeps its repetition read: every setter that changes the string, and every copy, must
// leave it as the string reads. Twins arrive at the same string from another repetition.
TEST(EventListSnapshotEqualityTests, KeptRepetitionReadsAsItsString) {
    std::mt19937 random(20261217);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (const Scene& scene : scenes) {
        const TimeZone zone = testing::zone(scene.zone);
        SCOPED_TRACE(scene.zone);
        std::vector<EventReference> days;
        std::vector<EventReference> twins;
        for (int number = 0; number < 400; ++number) {
            const Event day = randomDay(random, number, scene);
            Event twin = day;
            // The detour gives the twin another repetition before line-by-line equality of the
            // string is restored below. A setter that left an old reading behind would then show
            // up as a different schedule.
            switch (pick(0, 3)) {
                case 0: twin.setSolarTerm(SolarTerm::allCases()[static_cast<std::size_t>(pick(0, 23))]); break;
                case 1: twin.setWeekdayRule(YearlyWeekdayRule{pick(1, 12), pick(1, 5), pick(1, 7)}); break;
                case 2:
                    twin.setRecurrence(Recurrence::monthly);
                    twin.setMonthlyPolicy(MonthlyPolicy::monthEnd);
                    break;
                default: twin.setRecurrenceRaw("Weekly"); break;
            }
            twin.setRecurrenceRaw(day.recurrenceRaw());
            const Event copied = twin;
            for (const Event* kept : std::initializer_list<const Event*>{&day, &twin, &copied}) {
                EXPECT_TRUE(kept->schedule(zone) == readFromString(*kept).schedule(zone)) << describe(*kept);
            }
            days.push_back(std::make_shared<const Event>(day));
            twins.push_back(std::make_shared<const Event>(copied));
        }
        const EventListSnapshot snapshot(days, SortMode::daysAsc, scene.now, zone, std::nullopt);
        const EventListSnapshot twinSnapshot(twins, SortMode::daysAsc, scene.now, zone, std::nullopt);
        // Here the first snapshot serves as the expected side, so originals and copied twins must
        // list alike.
        EXPECT_EQ(mismatchesOf(twinSnapshot.countdowns(), snapshot.countdowns(), days), 0);
        EXPECT_EQ(idsOf(twinSnapshot.ordered()), idsOf(snapshot.ordered()));
    }
}

}  // namespace
}  // namespace kelvo
