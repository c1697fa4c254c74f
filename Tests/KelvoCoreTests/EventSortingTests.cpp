#include <gtest/gtest.h>

#include <limits>
#include <optional>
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
    return CountdownResult{signedDays < 0, std::to_string(signedDays < 0 ? -signedDays : signedDays), "天",
                           signedDays};
}

// Days named after their countdown ("none" has none), all created at the same moment.
struct Fixture {
    std::vector<EventReference> days;
    CountdownMap countdowns;

    void add(const std::string& name, std::optional<int> signedDays, Date createdAt = utcDate(2020, 1, 1)) {
        const int number = static_cast<int>(days.size()) + 1;
        days.push_back(shared(makeDay(number, name, utcDate(2024, 1, 1), Recurrence::none, createdAt)));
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
    fixture.countdowns.emplace(numberedID(2), CountdownResult{true, "4", "天", 4});
    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysAsc, fixture.countdowns, std::nullopt)),
              (Names{"4", "-2"}));
}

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

TEST(EventSortingTests, PinnedDayFirstEvenWithoutCountdownAndRepeatedIdsOnce) {
    Fixture fixture;
    fixture.add("10", 10);
    fixture.add("none", std::nullopt);
    fixture.add("3", 3);
    // A copy of the day "10" under the same id, which would sort first.
    fixture.days.push_back(shared(makeDay(1, "copy of 10", utcDate(2024, 1, 1))));

    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysAsc, fixture.countdowns, numberedID(2))),
              (Names{"none", "3", "10"}));
    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysAsc, fixture.countdowns, numberedID(99))),
              (Names{"3", "10", "none"}));
    EXPECT_EQ(namesOf(EventSorting::sorted(fixture.days, SortMode::daysDesc, fixture.countdowns, numberedID(3))),
              (Names{"3", "10", "none"}));
}

TEST(EventSortingTests, SortingAsOfNowComputesEachDaysCountdown) {
    const TimeZone shanghai = testing::zone("Asia/Shanghai");
    const Date now = testing::offsetDate(8, 2024, 6, 1, 20);
    const std::vector<EventReference> days{
        shared(makeDay(1, "past", testing::offsetDate(8, 2024, 5, 30), Recurrence::none)),
        shared(makeDay(2, "beyond", testing::beyondRange, Recurrence::none)),
        shared(makeDay(3, "weekly", testing::offsetDate(8, 2024, 5, 27), Recurrence::weekly)),  // a Monday
        shared(makeDay(4, "today", testing::offsetDate(8, 2024, 6, 1), Recurrence::yearly)),
    };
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
    const auto dayIn = [&](int number, int days, Date createdAt = utcDate(2020, 1, 1)) {
        return shared(makeDay(number, std::to_string(days), utcDate(2024, 6, 1).addingTimeInterval(days * 86400.0),
                              Recurrence::none, createdAt));
    };
    const auto withoutDate = [&](int number, const std::string& name, Date createdAt) {
        return shared(makeDay(number, name, testing::beyondRange, Recurrence::none, createdAt));
    };

    EXPECT_EQ(EventPinning::chooseKeeper({}, now, utc), nullptr);
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, -3), dayIn(2, 5), dayIn(3, 2)}, now, utc)->name(), "2");
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, -3), dayIn(2, -1)}, now, utc)->name(), "-1");
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, 4), dayIn(2, 0), dayIn(3, -1)}, now, utc)->name(), "0");
    // Ties go to the earlier day of the list.
    EXPECT_EQ(EventPinning::chooseKeeper({dayIn(1, 2), withoutDate(2, "x", now), dayIn(3, 2)}, now, utc)->id(),
              numberedID(1));
    EXPECT_EQ(EventPinning::chooseKeeper({withoutDate(1, "older", utcDate(2021, 1, 1)),
                                          withoutDate(2, "newest", utcDate(2023, 1, 1)),
                                          withoutDate(3, "as new", utcDate(2023, 1, 1))},
                                         now, utc)
                  ->name(),
              "newest");
    const auto lone = withoutDate(1, "lone", utcDate(2021, 1, 1));
    EXPECT_EQ(EventPinning::chooseKeeper({lone}, now, utc), lone);
}

}  // namespace
}  // namespace kelvo
