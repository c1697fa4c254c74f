/*
 * Checks which events are taken for the same day entered twice, how they are grouped and how a
 * group is named. Two events match when their fingerprints are equal, and these are built from the
 * name, the calendar and date fields, the repetition and the zone. A shared helper compares
 * fingerprints, their hashes and the resulting groups, so that the three cannot drift apart. Later
 * tests cover rows that share an id, the order within and between groups, and the key made from a
 * group's ids.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Sync/DuplicateDetector.hpp"
#include "DayFixtures.hpp"
#include "SyncTestSupport.hpp"
#include "TestSupport.hpp"

namespace kelvo {
namespace {

using testing::utcDate;
using testing::uuid;
using testing::zone;

// The ids are in upper case, as they are written back, and rise from A to D, so a result sorted by
// id can be told from one in input or creation order.
const char* const idA = "AAAAAAAA-0000-4000-8000-000000000000";
const char* const idB = "BBBBBBBB-0000-4000-8000-000000000000";
const char* const idC = "CCCCCCCC-0000-4000-8000-000000000000";
const char* const idD = "DDDDDDDD-0000-4000-8000-000000000000";

// Days made here differ only in id and creation date, so they all match one another until a test
// changes a field.
Event day(const char* id, Date createdAt = utcDate(2024, 1, 1)) {
    return testing::plainDay(uuid(id), "结婚纪念日", utcDate(2024, 10, 1, 12), Recurrence::yearly, createdAt);
}

std::vector<std::string> ids(const std::vector<Event>& group) {
    std::vector<std::string> result;
    for (const Event& event : group) result.push_back(event.id().uuidString());
    return result;
}

// Whether two days with different ids, alike but for the changes, are grouped; the fingerprints
// must agree with the grouping, and equal ones must hash alike.
bool grouped(const std::function<void(Event&)>& changeFirst, const std::function<void(Event&)>& changeSecond,
             const TimeZone& timeZone = TimeZone::utc()) {
    // The ids have to differ, because rows with the same id count as copies and form no group.
    Event first = day(idA);
    Event second = day(idB);
    changeFirst(first);
    changeSecond(second);
    const bool equal = DuplicateDetector::fingerprint(first, timeZone) == DuplicateDetector::fingerprint(second, timeZone);
    const bool sameHash = std::hash<EventFingerprint>{}(DuplicateDetector::fingerprint(first, timeZone)) ==
                          std::hash<EventFingerprint>{}(DuplicateDetector::fingerprint(second, timeZone));
    // Only this direction can be required: unequal fingerprints may still share a hash.
    if (equal) {
        EXPECT_TRUE(sameHash);
    }
    const auto groups = DuplicateDetector::groups({first, second}, timeZone);
    // Two events give either one group or none, since a day without a match is left out and does
    // not form a group of one.
    EXPECT_EQ(groups.size() == 1, equal);
    return !groups.empty();
}

// Outer blanks and the way an accent is encoded do not matter, but inner blanks and letter case
// do. The repetition is compared as written, so `monthly` and `monthly:fixedDay` differ, and an
// absent leap flag is not the same as false. The target counts by its day: 23:59 on 1 October
// matches noon, midnight on the 2nd does not.
TEST(DuplicateDetectorTests, TheFingerprintDecidesWhichDaysMatch) {
    auto same = [](Event&) {};
    const struct {
        const char* label;
        std::function<void(Event&)> first;
        std::function<void(Event&)> second;
        bool grouped;
    } cases[] = {
        {"identical content", same, same, true},
        {"blank and line break around the name", same, [](Event& e) { e.setName(" 结婚纪念日\n"); }, true},
        {"ideographic space around the name", same, [](Event& e) { e.setName("\u3000结婚纪念日"); }, true},
        {"inner blank", same, [](Event& e) { e.setName("结婚 纪念日"); }, false},
        {"letter case", [](Event& e) { e.setName("Anniversary"); }, [](Event& e) { e.setName("anniversary"); }, false},
        {"composed and decomposed accent", [](Event& e) { e.setName("Caf\u00e9"); },
         [](Event& e) { e.setName("Cafe\u0301"); }, true},
        {"plain and qualified monthly", [](Event& e) { e.setRecurrenceRaw("monthly"); },
         [](Event& e) { e.setRecurrenceRaw("monthly:fixedDay"); }, false},
        {"time of day", same, [](Event& e) { e.setTargetDate(utcDate(2024, 10, 1, 23, 59)); }, true},
        {"next day", same, [](Event& e) { e.setTargetDate(utcDate(2024, 10, 2)); }, false},
        {"no zone and a zone", same, [](Event& e) { e.setDateTimeZoneID("UTC"); }, false},
        {"absent and false leap flag", same, [](Event& e) { e.setIsLeapMonth(false); }, false},
        {"calendar kind", same, [](Event& e) { e.setCalendarKindRaw("lunar"); }, false},
        {"note, reminders, unit, style, icons, creation, trash", same,
         [](Event& e) {
             // All the fields left out of the fingerprint change together, so the case fails as
             // soon as one of them starts to count.
             e.setNote("不同");
             e.setReminderEnabled(true);
             e.setReminderHour(7);
             e.setDisplayUnitRaw("week");
             e.setDisplayStyleRaw("ring");
             e.setPresetIconRaw("heart");
             e.setIconFile("x.png");
             e.setIconImageData("png");
             e.setStartDate(utcDate(2020, 1, 1));
             e.setCreatedAt(utcDate(2020, 1, 1));
             // A day in the trash still matches, so the detector itself does not filter such days
             // out.
             e.setDeletedAt(utcDate(2024, 5, 1));
         },
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(grouped(c.first, c.second), c.grouped) << c.label;
}

TEST(DuplicateDetectorTests, LunarDaysMatchOnTheirGregorianDayToo) {
    auto lunar = [](Date target) {
        // The target is captured by value because the returned function outlives this call.
        return [=](Event& e) {
            e.setCalendarKindRaw("lunar");
            e.setRecurrenceRaw("lunarYearly");
            e.setLunarMonth(8);
            e.setLunarDay(15);
            e.setTargetDate(target);
        };
    };
    EXPECT_TRUE(grouped(lunar(utcDate(2024, 9, 17)), lunar(utcDate(2024, 9, 17, 8))));
    // Both are the fifteenth of the eighth lunar month, in 2024 and in 2025. Equal lunar fields
    // are not enough when the Gregorian days differ.
    EXPECT_FALSE(grouped(lunar(utcDate(2024, 9, 17)), lunar(utcDate(2025, 10, 6))));
}

TEST(DuplicateDetectorTests, TheDetectorsZoneDecidesTheDay) {
    auto at = [](Date target) { return [=](Event& e) { e.setTargetDate(target); }; };
    const auto lateEvening = at(utcDate(2024, 3, 9, 23, 30));
    const auto earlyMorning = at(utcDate(2024, 3, 10, 0, 30));
    // In Lagos the two instants are 00:30 and 01:30 on 10 March, a single day. In UTC they are
    // 23:30 on the 9th and 00:30 on the 10th.
    EXPECT_TRUE(grouped(lateEvening, earlyMorning, zone("Africa/Lagos")));  // UTC+1 all year
    EXPECT_FALSE(grouped(lateEvening, earlyMorning, TimeZone::utc()));

    // The day's own zone only takes part as a compared field, it does not choose the day.
    auto inLagos = [](Date target) {
        return [=](Event& e) {
            e.setTargetDate(target);
            e.setDateTimeZoneID("Africa/Lagos");
        };
    };
    // By their own zone both fall on 10 March, but the detector works in UTC here and sees two
    // days.
    EXPECT_FALSE(grouped(inLagos(utcDate(2024, 3, 9, 23, 30)), inLagos(utcDate(2024, 3, 10, 0, 30))));
    // Naming the detector's own zone still differs from naming none.
    EXPECT_FALSE(grouped([](Event&) {}, [](Event& e) { e.setDateTimeZoneID("Africa/Lagos"); }, zone("Africa/Lagos")));
}

TEST(DuplicateDetectorTests, CopiesOfOneDayAreNotDuplicates) {
    EXPECT_TRUE(DuplicateDetector::groups({day(idA), day(idA)}, TimeZone::utc()).empty());
    EXPECT_TRUE(DuplicateDetector::groups({}, TimeZone::utc()).empty());
    EXPECT_TRUE(DuplicateDetector::groups({day(idA)}, TimeZone::utc()).empty());

    // A copy is dropped from the group; the first row of the id stays.
    Event copy = day(idA, utcDate(2020, 1, 1));
    copy.setNote("the later row");
    const auto groups = DuplicateDetector::groups({day(idA), day(idB), copy}, TimeZone::utc());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(ids(groups[0]), (std::vector<std::string>{idA, idB}));
    // An empty note proves that the first row was kept; the ids alone could not tell the two rows
    // apart.
    EXPECT_EQ(groups[0][0].note(), "");
}

TEST(DuplicateDetectorTests, GroupsAreOrderedByCreation) {
    const auto groups = DuplicateDetector::groups(
        {day(idA, utcDate(2024, 1, 1, 10)), day(idB, utcDate(2024, 1, 1, 9)), day(idC, utcDate(2024, 1, 1, 11))},
        TimeZone::utc());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(ids(groups[0]), (std::vector<std::string>{idB, idA, idC}));

    // Days created at the same instant keep their input order.
    const auto tied = DuplicateDetector::groups({day(idC), day(idA), day(idB)}, TimeZone::utc());
    ASSERT_EQ(tied.size(), 1u);
    EXPECT_EQ(ids(tied[0]), (std::vector<std::string>{idC, idA, idB}));

    // The group whose earliest day was created first comes first.
    auto other = [](const char* id, Date createdAt) {
        Event event = day(id, createdAt);
        event.setName("另一个日子");
        return event;
    };
    // Days A and C were created on 2 and 4 May, B and D on 3 and 1 May. The group of D comes first
    // because of 1 May, although A leads the input.
    const auto two = DuplicateDetector::groups({day(idA, utcDate(2024, 5, 2)), other(idB, utcDate(2024, 5, 3)),
                                                day(idC, utcDate(2024, 5, 4)), other(idD, utcDate(2024, 5, 1))},
                                               TimeZone::utc());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(ids(two[0]), (std::vector<std::string>{idD, idB}));
    EXPECT_EQ(ids(two[1]), (std::vector<std::string>{idA, idC}));
}

// Sorting makes the key independent of the order of the days, so a group keeps its key even if its
// members are listed differently. A single id stands without a separator, and no days give an
// empty key.
TEST(DuplicateDetectorTests, PairKeyJoinsTheSortedIds) {
    const std::string key = std::string(idA) + ":" + idB;
    EXPECT_EQ(DuplicateDetector::pairKey({day(idA), day(idB)}), key);
    EXPECT_EQ(DuplicateDetector::pairKey({day(idB), day(idA)}), key);
    EXPECT_EQ(DuplicateDetector::pairKey({day(idC), day(idA), day(idB)}), key + ":" + idC);
    EXPECT_EQ(DuplicateDetector::pairKey({day(idA)}), idA);
    EXPECT_EQ(DuplicateDetector::pairKey({}), "");
    // Ids are written in upper case whatever case they were read in.
    EXPECT_EQ(DuplicateDetector::pairKey({day("bbbbbbbb-0000-4000-8000-000000000000"), day(idA)}), key);
}

}  // namespace
}  // namespace kelvo
