/*
 * Shows on small hand-made lists how EventListSnapshot orders days, chooses the featured one,
 * honours a pin, and answers tab and search queries. The helpers place days a whole number of days
 * from a fixed now in UTC, and the day names usually state that number, so an expected list can be
 * read off directly. One randomised test compares larger lists with EventSorting. Queries work on
 * the order made at construction, and days without a countdown stay in the list throughout.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "DayFixtures.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"

namespace kelvo {
namespace {

using testing::beyondRange;
using testing::makeDay;
using testing::namesOf;
using testing::numberedID;
using testing::shared;
using testing::utcDate;
using Names = std::vector<std::string>;

// Noon, while dayIn puts targets at midnight: a target twelve hours ago is still today, because
// countdowns go by calendar day and not by elapsed time.
const Date now = utcDate(2024, 6, 1, 12);

// A one-time day `days` away from now's day, in UTC.
EventReference dayIn(int number, int days, const std::string& name, const std::string& note = "") {
    // Adding multiples of 86400 seconds lands on midnight each time because UTC has no clock
    // changes. With days at -1 the target is 31 May and the countdown -1.
    Event day = makeDay(number, name, utcDate(2024, 6, 1).addingTimeInterval(days * 86400.0));
    day.setNote(note);
    return shared(std::move(day));
}

EventReference withoutDate(int number, const std::string& name) {
    // A target outside the supported range yields no countdown, which is how these tests get a day
    // without a next date.
    return shared(makeDay(number, name, beyondRange));
}

EventListSnapshot snapshot(const std::vector<EventReference>& days, std::optional<UUID> pinnedID = std::nullopt) {
    return EventListSnapshot(days, SortMode::daysAsc, now, TimeZone::utc(), pinnedID);
}

TEST(EventListSnapshotTests, NoDays) {
    const EventListSnapshot empty = snapshot({}, numberedID(1));
    EXPECT_TRUE(empty.ordered().empty());
    EXPECT_TRUE(empty.remaining().empty());
    EXPECT_TRUE(empty.countdowns().empty());
    EXPECT_EQ(empty.featured(), nullptr);
    EXPECT_EQ(empty.pinned(), nullptr);
    EXPECT_EQ(empty.todayCount(), 0);
}

TEST(EventListSnapshotTests, FeaturesTheFirstUpcomingDayAndCountsTodays) {
    const EventListSnapshot list =
        snapshot({dayIn(1, -1, "-1"), withoutDate(2, "none"), dayIn(3, 1, "1"), dayIn(4, 0, "0a"), dayIn(5, 0, "0b")});
    // Upcoming days come first, then past ones, then those without a date, so -1 stands behind 1
    // even in ascending order.
    EXPECT_EQ(namesOf(list.ordered()), (Names{"0a", "0b", "1", "-1", "none"}));
    EXPECT_EQ(list.featured()->name(), "0a");
    EXPECT_EQ(list.pinned(), nullptr);
    EXPECT_EQ(namesOf(list.remaining()), (Names{"0b", "1", "-1", "none"}));
    // The featured day counts too: both 0a and 0b are due today, though only 0b is left in
    // remaining().
    EXPECT_EQ(list.todayCount(), 2);
    EXPECT_EQ(list.countdowns().size(), 4u);
    EXPECT_FALSE(list.countdowns().contains(numberedID(2)));
}

TEST(EventListSnapshotTests, OnlyPastDaysFeatureTheMostRecentAndLeaveTheUpcomingTabEmpty) {
    const EventListSnapshot list = snapshot({dayIn(1, -5, "-5"), dayIn(2, -1, "-1")});
    EXPECT_EQ(list.featured()->name(), "-1");
    EXPECT_EQ(namesOf(list.remaining()), (Names{"-5"}));
    EXPECT_TRUE(list.filtered(false, "").empty());
    // The tabs filter the whole list, so the featured -1 appears here although remaining() leaves
    // it out.
    EXPECT_EQ(namesOf(list.filtered(true, "")), (Names{"-1", "-5"}));
}

TEST(EventListSnapshotTests, APinIsHonouredOnlyForADayWithANextDate) {
    const std::vector<EventReference> days{dayIn(1, 3, "3"), dayIn(2, -4, "-4"), withoutDate(3, "none"),
                                           dayIn(4, 1, "1")};

    // A pinned past day goes first and is featured although upcoming days exist.
    const EventListSnapshot pastPin = snapshot(days, numberedID(2));
    // The references are compared as pointers, so the snapshot has to hand back the very object it
    // was given.
    EXPECT_EQ(pastPin.pinned(), days[1]);
    EXPECT_EQ(pastPin.featured(), days[1]);
    EXPECT_EQ(namesOf(pastPin.ordered()), (Names{"-4", "1", "3", "none"}));
    EXPECT_EQ(namesOf(pastPin.remaining()), (Names{"1", "3", "none"}));

    // A pinned day without a next date is listed among the days without a countdown.
    for (const UUID& pin : {numberedID(3), numberedID(42)}) {
        // Id 3 is in the list but has no countdown, and 42 belongs to no day. Both must act as if
        // nothing were pinned, which puts -4 back behind the upcoming days.
        const EventListSnapshot ignored = snapshot(days, pin);
        EXPECT_EQ(ignored.pinned(), nullptr);
        EXPECT_EQ(ignored.featured()->name(), "1");
        EXPECT_EQ(namesOf(ignored.ordered()), (Names{"1", "3", "-4", "none"}));
    }
}

TEST(EventListSnapshotTests, PinnedInFindsThePinnedDayInAnotherList) {
    const std::vector<EventReference> days{dayIn(1, 3, "3"), dayIn(2, -4, "-4")};
    const EventListSnapshot list = snapshot(days, numberedID(2));
    const std::vector<EventReference> past = list.filtered(true, "");
    // Searches the list passed in, so the result depends on the tab: the pinned -4 is in the past
    // tab and missing from the upcoming one checked next.
    EXPECT_EQ(list.pinned(past), days[1]);
    EXPECT_EQ(list.pinned(list.filtered(false, "")), nullptr);
    EXPECT_EQ(snapshot(days).pinned(days), nullptr);
}

TEST(EventListSnapshotTests, TheFirstDayOfAnIdWinsAndKeepsItsCountdown) {
    const EventListSnapshot list = snapshot({dayIn(1, 5, "first"), dayIn(2, 2, "other"), dayIn(1, 0, "copy")});
    // Had the copy won, id 1 would be due today, sort ahead of other and raise today's count to 1.
    EXPECT_EQ(namesOf(list.ordered()), (Names{"other", "first"}));
    EXPECT_EQ(list.countdowns().at(numberedID(1)).signedDays, 5);
    EXPECT_EQ(list.todayCount(), 0);
}

TEST(EventListSnapshotTests, OrdersAndCountsAsSortingTheWholeInput) {
    std::mt19937 random(5);
    std::vector<EventReference> days;
    for (int index = 0; index < 600; ++index) {
        // 600 days share 400 possible ids, so at least 200 repeat an earlier one. The generator's
        // output is used directly, without a distribution, so the same days arise with any
        // standard library.
        const int number = static_cast<int>(random() % 400);
        days.push_back(random() % 10 == 0 ? withoutDate(number, "none")
                                          : dayIn(number, static_cast<int>(random() % 41) - 20, "day"));
    }
    for (const SortMode mode : {SortMode::daysAsc, SortMode::daysDesc}) {
        for (const std::optional<UUID>& pin : {std::optional<UUID>(), std::optional(days[3]->id())}) {
            const EventListSnapshot made(days, mode, now, TimeZone::utc(), pin);
            const CountdownMap countdowns =
                EventSorting::countdowns(EventIdentity::unique(days), now, TimeZone::utc());
            EXPECT_EQ(made.countdowns(), countdowns);
            // The pinned day may itself be one without a countdown, so the reference drops the pin
            // by the same rule as the snapshot.
            const std::optional<UUID> honoured = pin && countdowns.contains(*pin) ? pin : std::nullopt;
            // Compares pointers, so among days sharing an id it also matters which one was kept.
            EXPECT_EQ(made.ordered(), EventSorting::sorted(days, mode, countdowns, honoured));
        }
    }
}

TEST(EventListSnapshotTests, TabsPutDaysWithoutANextDateAmongTheUpcoming) {
    const EventListSnapshot list = snapshot({dayIn(1, -1, "-1"), withoutDate(2, "none"), dayIn(3, 0, "0")});
    EXPECT_EQ(namesOf(list.filtered(false, "")), (Names{"0", "none"}));
    EXPECT_EQ(namesOf(list.filtered(true, "")), (Names{"-1"}));
}

TEST(EventListSnapshotTests, SearchIgnoresCaseAndCompositionButNotAccents) {
    // The offsets rise with the numbers, so matches come back in the order written here. The
    // second argument of text is a note, which is searched as well: plain is found by birthday
    // only through it.
    const EventListSnapshot list = snapshot({
        dayIn(1, 1, "BIRTHDAY PARTY"),
        dayIn(2, 2, "plain", "Mum's Birthday"),
        dayIn(3, 3, "Café"),                   // é composed
        dayIn(4, 4, "Cafe\xCC\x81 Noir"),      // e followed by a combining acute accent
        dayIn(5, 5, "cafe"),
        dayIn(6, 6, "Straße", "ÄRGER"),
        dayIn(7, 7, "单词", "line\nbreak"),
    });
    // Matching folds case fully, so STRASSE finds Straße, and works on whole characters, so cafe
    // does not match the start of the decomposed Café. Blanks are searched as typed: a single
    // space finds three days, and a trailing one drops plain, whose note ends right after
    // Birthday. An empty search returns the whole tab.
    const struct {
        const char* search;
        Names expected;
    } cases[] = {
        {"birthday", {"BIRTHDAY PARTY", "plain"}},
        {" ", {"BIRTHDAY PARTY", "plain", "Cafe\xCC\x81 Noir"}},
        {"café", {"Café", "Cafe\xCC\x81 Noir"}},
        {"CAFE\xCC\x81", {"Café", "Cafe\xCC\x81 Noir"}},
        {"cafe", {"cafe"}},
        {"STRASSE", {"Straße"}},
        {"ärger", {"Straße"}},
        {"单", {"单词"}},
        {"\n", {"单词"}},
        {"birthday ", {"BIRTHDAY PARTY"}},  // not trimmed
        {"", {"BIRTHDAY PARTY", "plain", "Café", "Cafe\xCC\x81 Noir", "cafe", "Straße", "单词"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(namesOf(list.filtered(false, c.search)), c.expected);
    }
}

}  // namespace
}  // namespace kelvo
