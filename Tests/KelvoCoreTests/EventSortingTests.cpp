/*
 * Checks the order in which days are listed and which single day is kept pinned. Fixture builds
 * days together with a map of countdowns by id, and EventSorting::sorted is run on both. Small
 * lists are compared with orders written out by hand. Large random ones are compared with
 * orderByComparison, which sorts by EventSorting::comesBefore alone and so serves as the reference
 * for the faster or slower way sorted may take. The last sorting test uses the overload that
 * computes the countdowns itself from a moment and a zone. The pinning test calls
 * EventPinning::chooseKeeper with its own days.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Engine/EventPinning.hpp"
#include "KelvoCore/Engine/EventSorting.hpp"
#include "StringEnumerationPrinting.hpp"

namespace kelvo {
namespace {

using testing::makeDay;
using testing::namesOf;
using testing::numberedID;
using testing::shared;
using testing::utcDate;
using Names = std::vector<std::string>;

CountdownResult countdownOf(int signedDays) {
    // Widened before abs, because the lowest int has no positive counterpart in int; its text has
    // to be 2147483648.
    return CountdownResult{signedDays < 0, std::to_string(std::abs(std::int64_t{signedDays})), "天",
                           signedDays};
}

// Days named after their countdown ("none" has none), all created at the same moment.
struct Fixture {
    std::vector<EventReference> days;
    CountdownMap countdowns;

    void add(const std::string& name, std::optional<int> signedDays, Date createdAt = utcDate(2020, 1, 1)) {
        // The id follows from the position, starting at 1, so tests can name a day by numberedID.
        // A day pushed straight into `days` takes up a number too.
        const int number = static_cast<int>(days.size()) + 1;
        days.push_back(shared(makeDay(number, name, utcDate(2024, 1, 1), Recurrence::none, createdAt)));
        // A day without a count gets no entry at all; a missing key is how the sort learns that
        // there is no countdown.
        if (signedDays) countdowns.emplace(numberedID(number), countdownOf(*signedDays));
    }
};

TEST(EventSortingTests, OrdersUpcomingByModeThenPastMostRecentFirstThenDaysWithoutCountdown) {
    Fixture fixture;
    fixture.add("-5", -5);
    fixture.add("none", std::nullopt);
    fixture.add("3", 3);
    fixture.add("-1", -1);
    fixture.add("10", 10);
    fixture.add("0", 0);

    // Zero counts as upcoming. Descending order turns round the upcoming days alone: the past ones
    // stay at -1 before -5, and the day without countdown stays last. Manual mode gives the same
    // order as ascending here.
    const struct {
        SortMode mode;
        Names expected;
    } cases[] = {
        {SortMode::daysAsc, {"0", "3", "10", "-1", "-5", "none"}},
        {SortMode::manual, {"0", "3", "10", "-1", "-5", "none"}},
        {SortMode::daysDesc, {"10", "3", "0", "-1", "-5", "none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode.rawValue()));
        EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, c.mode, fixture.countdowns, std::nullopt)), c.expected);
    }
}

TEST(EventSortingTests, TheSignOfTheDayCountDecidesPastNotTheFlag) {
    Fixture fixture;
    fixture.add("-2", -2);
    fixture.add("4", std::nullopt);
    // The day was added without a countdown, so this entry is the one stored. Its flag says past
    // while its count is 4, and it still has to come before -2.
    fixture.countdowns.emplace(numberedID(2), CountdownResult{true, "4", "天", 4});
    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysAsc, fixture.countdowns, std::nullopt)),
              (Names{"4", "-2"}));
}

// Ties are settled by creation time inside each of the three groups, then by position for the two
// days created at the same moment. Both modes give the same list, so descending order does not
// turn the ties round.
TEST(EventSortingTests, EqualCountsGoOlderFirstThenInInputOrder) {
    Fixture fixture;
    fixture.add("newer 5", 5, utcDate(2023, 6, 1));
    fixture.add("older 5", 5, utcDate(2021, 6, 1));
    fixture.add("newer none", std::nullopt, utcDate(2023, 6, 1));
    fixture.add("older none", std::nullopt, utcDate(2021, 6, 1));
    fixture.add("first -1", -1, utcDate(2022, 1, 1));
    fixture.add("second -1", -1, utcDate(2022, 1, 1));
    for (SortMode mode : {SortMode::daysAsc, SortMode::daysDesc}) {
        EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, mode, fixture.countdowns, std::nullopt)),
                  (Names{"older 5", "newer 5", "first -1", "second -1", "older none", "newer none"}));
    }
}

// The order as the place comparison alone gives it; the comparison is total, so any sort of it
// gives this one order.
Names orderByComparison(const Fixture& fixture, SortMode mode) {
    std::vector<EventSorting::Place> places;
    for (std::size_t index = 0; index < fixture.days.size(); ++index) {
        const Event& day = *fixture.days[index];
        const auto found = fixture.countdowns.find(day.id());
        const bool has = found != fixture.countdowns.end();
        // Zero merely fills the place of a missing count; `has` tells such a day from one that is
        // today.
        const int days = has ? found->second.signedDays : 0;
        // Past is taken from the sign of the count, as the sort has to do, and not from the flag
        // in the result. The index is the last tie rule.
        places.push_back({has, days < 0, days, day.createdAt(), index});
    }
    // std::sort may reorder equal elements, but no two places are equal here, since their indexes
    // differ.
    std::sort(places.begin(), places.end(), [mode](const auto& a, const auto& b) {
        return EventSorting::comesBefore(a, b, mode);
    });
    Names names;
    for (const auto& place : places) names.push_back(fixture.days[place.index]->name());
    return names;
}

TEST(EventSortingTests, LargeRandomListsSortAsThePlaceComparisonOrdersThem) {
    // Few distinct counts and creation times, so that every tie rule decides often; the extremes
    // of both, and the two zeros of an instant, which compare equal.
    const int counts[] = {0, 1, -1, 2, -2, 365, -365, std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()};
    const double createdSeconds[] = {0.0, -0.0, 1.0, -1.0, 7.5e8, -6.3e10, 1e300, -1e300,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
    // A fixed seed lets a failure be repeated with the same standard library.
    std::mt19937 random(7);
    const auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    for (const bool withNaN : {false, true}) {
        for (const int size : {0, 1, 2, 12, 17, 3000}) {
            // With an unordered creation time the comparison is no strict order: only a list the
            // sort orders by insertion alone has one outcome to compare.
            if (withNaN && (size == 0 || size > 16)) continue;
            Fixture fixture;
            for (int number = 0; number < size; ++number) {
                // Zero comes up in one of five draws, so about a fifth of the days have no
                // countdown.
                const bool has = pick(5) != 0;
                fixture.add(std::to_string(number), has ? std::optional(counts[pick(std::size(counts))]) : std::nullopt,
                            Date(createdSeconds[pick(std::size(createdSeconds))]));
            }
            if (withNaN) {
                // The new id, size + 1, has no entry in the map, so the NaN day belongs to the
                // group without countdown. The entry of the day it replaces stays behind and
                // matches nothing.
                fixture.days[pick(fixture.days.size())] = shared(
                    makeDay(size + 1, "NaN", utcDate(2024, 1, 1), Recurrence::none, Date(std::nan(""))));
            }
            for (const SortMode mode : SortMode::allCases()) {
                SCOPED_TRACE(std::to_string(size) + " days, " + std::string(mode.rawValue()) + (withNaN ? ", NaN" : ""));
                EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, mode, fixture.countdowns, std::nullopt)),
                          orderByComparison(fixture, mode));
            }
        }
    }
}

TEST(EventSortingTests, ListsOfNearbyCountsSortAsThePlaceComparisonOrdersThem) {
    // Counts within a few years of today, as real lists have them; many equal counts and creation
    // times, and lists made only of upcoming, only of past or only of days without countdown.
    const double createdSeconds[] = {0.0, -0.0, 7.5e8, 7.5e8 + 1, -6.3e10};
    std::mt19937 random(11);
    const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // The lists vary in how widely the counts spread for their length: 20000 days over five values
    // make nearly everything a tie, while 5000 days over two million values leave few. The range 0
    // to 0 with 100 percent gives a list without any countdown.
    const struct {
        int size;
        int lowest;
        int highest;
        int percentWithout;
    } lists[] = {{64, -3, 3, 20},   {65, 0, 400, 0},          {1000, -400, 400, 10}, {1000, -36500, -1, 0},
                 {1000, 0, 0, 100}, {20000, -30000, 9000, 5}, {20000, -2, 2, 30},    {5000, -2000000, 100, 0}};
    for (const auto& list : lists) {
        Fixture fixture;
        for (int index = 0; index < list.size; ++index) {
            // With 20 percent, the draws 21 to 100 get a countdown. With 0 every draw does, and
            // with 100 none does.
            const bool has = number(1, 100) > list.percentWithout;
            fixture.add(std::to_string(index), has ? std::optional(number(list.lowest, list.highest)) : std::nullopt,
                        Date(createdSeconds[number(0, std::size(createdSeconds) - 1)]));
        }
        for (const SortMode mode : SortMode::allCases()) {
            SCOPED_TRACE(std::to_string(list.size) + " days in " + std::to_string(list.lowest) + "…" +
                         std::to_string(list.highest) + ", " + std::string(mode.rawValue()));
            EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, mode, fixture.countdowns, std::nullopt)),
                      orderByComparison(fixture, mode));
        }
    }
}

TEST(EventSortingTests, PinnedDayFirstEvenWithoutCountdownAndRepeatedIdsOnce) {
    Fixture fixture;
    fixture.add("10", 10);
    fixture.add("none", std::nullopt);
    fixture.add("3", 3);
    // A copy of the day "10" under the same id, which would sort first.
    fixture.days.push_back(shared(makeDay(1, "copy of 10", utcDate(2024, 1, 1))));

    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysAsc, fixture.countdowns, numberedID(2))),
              (Names{"none", "3", "10"}));
    // An id that no day has pins nothing and leaves the normal order.
    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysAsc, fixture.countdowns, numberedID(99))),
              (Names{"3", "10", "none"}));
    // The pin outranks the mode: 3 stands before 10 although the order is descending.
    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysDesc, fixture.countdowns, numberedID(3))),
              (Names{"3", "10", "none"}));
}

TEST(EventSortingTests, SortingAsOfNowComputesEachDaysCountdown) {
    // Both days and `now` are read in Shanghai, where it is 20:00 on Saturday, 1 June.
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    const Date now = testing::offsetDate(8, 2024, 6, 1, 20);
    const std::vector<EventReference> days{
        shared(makeDay(1, "past", testing::offsetDate(8, 2024, 5, 30), Recurrence::none)),
        shared(makeDay(2, "beyond", testing::beyondRange, Recurrence::none)),
        shared(makeDay(3, "weekly", testing::offsetDate(8, 2024, 5, 27), Recurrence::weekly)),  // a Monday
        shared(makeDay(4, "today", testing::offsetDate(8, 2024, 6, 1), Recurrence::yearly)),
    };
    // The weekly day counts to Monday, 3 June, two days ahead, and not from its first date in May.
    // Today's day stays at 0 even in the evening. The day beyond the range has no countdown and
    // goes last.
    EXPECT_EQ(namesOf(EventSorting::sorted(days, SortMode::daysAsc, now, shanghai, std::nullopt)),
              (Names{"today", "weekly", "past", "beyond"}));

    const CountdownMap countdowns = EventSorting::countdowns(days, now, shanghai);
    EXPECT_FALSE(countdowns.contains(numberedID(2)));
    EXPECT_EQ(countdowns.at(numberedID(1)).signedDays, -2);
    EXPECT_EQ(countdowns.at(numberedID(3)).signedDays, 2);
    EXPECT_EQ(countdowns.at(numberedID(4)).signedDays, 0);
}

TEST(EventPinningTests, KeeperIsTheNearestUpcomingElseTheLatestPastElseTheNewest) {
    const TimeZone utc = TimeZone::utc();
    const Date now = utcDate(2024, 6, 1, 12);
    // Names the day after its distance from 1 June, so the checks below can read the result as a
    // number. The dates are midnights while `now` is noon.
    const auto dayIn = [&](int number, int days, Date createdAt = utcDate(2020, 1, 1)) {
        return shared(makeDay(number, std::to_string(days), utcDate(2024, 6, 1).addingTimeInterval(days * 86400.0),
                              Recurrence::none, createdAt));
    };
    // A date beyond the range leaves the day without a countdown, so the choice has to fall back
    // on the creation time.
    const auto withoutDate = [&](int number, const std::string& name, Date createdAt) {
        return shared(makeDay(number, name, testing::beyondRange, Recurrence::none, createdAt));
    };

    EXPECT_EQ(EventPinning::chooseKeeper({}, now, utc), nullptr);
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, -3), dayIn(2, 5), dayIn(3, 2)}, now, utc)->name(), "2");
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, -3), dayIn(2, -1)}, now, utc)->name(), "-1");
    // The midnight of today lies twelve hours before `now`, yet the day counts as upcoming and
    // beats the one in four days.
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, 4), dayIn(2, 0), dayIn(3, -1)}, now, utc)->name(), "0");
    // Ties go to the earlier day of the list.
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, 2), withoutDate(2, "x", now), dayIn(3, 2)}, now, utc)->id(),
              numberedID(1));
    // Two days share the newest creation time, and the earlier one in the list wins.
    EXPECT_EQ(EventPinning::chooseKeeper({withoutDate(1, "older", utcDate(2021, 1, 1)),
                                          withoutDate(2, "newest", utcDate(2023, 1, 1)),
                                          withoutDate(3, "as new", utcDate(2023, 1, 1))},
                                         now, utc)
                  ->name(),
              "newest");
    const auto lone = withoutDate(1, "lone", utcDate(2021, 1, 1));
    // Compared as a reference and not by name: the day given is the day returned.
    EXPECT_EQ(EventPinning::chooseKeeper({lone}, now, utc), lone);
}

}  // namespace
}  // namespace kelvo
