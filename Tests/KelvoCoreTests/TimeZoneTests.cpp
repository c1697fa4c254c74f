/*
 * Exercises time zones found by identifier: which identifiers are accepted, how zones compare,
 * their offset from GMT at an instant, the largest clock change in a span, and replacing the
 * system zone for a scope. A lookup yields an optional, so the tests either check it first or
 * dereference it for zones that must exist. Instants are built with utcDate, which keeps the
 * expected offsets independent of the zone of the machine running the tests.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/TimeZoneOffsets.hpp"
#include "TestSupport.hpp"

namespace kelvo {
using testing::utcDate;

TEST(TimeZoneTests, KnownIdentifiersAreKeptLiterally) {
    for (const char* identifier : {"Asia/Shanghai", "America/New_York", "UTC", "GMT", "Europe/Berlin"}) {
        const auto zone = TimeZone::named(identifier);
        ASSERT_TRUE(zone.has_value()) << identifier;
        EXPECT_EQ(zone->identifier(), identifier);
    }
}

TEST(TimeZoneTests, UnknownIdentifiersAreRefusedInsteadOfBecomingGMT) {
    for (const char* identifier : {"", "Mars/Olympus", "asia/shanghai_", "Etc/Unknown", "Not A Zone"}) {
        EXPECT_FALSE(TimeZone::named(identifier).has_value()) << identifier;
    }
}

TEST(TimeZoneTests, EqualityComparesIdentifiersNotRules) {
    // Two names for the same rules are still two zones, as stored identifiers are compared literally.
    EXPECT_NE(*TimeZone::named("Asia/Shanghai"), *TimeZone::named("Asia/Chongqing"));
    EXPECT_EQ(*TimeZone::named("Asia/Shanghai"), *TimeZone::named("Asia/Shanghai"));
    EXPECT_EQ(TimeZone::utc().identifier(), "UTC");
}

TEST(TimeZoneTests, OffsetFollowsDaylightSaving) {
    const auto newYork = testing::zone("America/New_York");
    // New York is on standard time in January, so the offset is -18000 seconds; in July daylight
    // saving makes it -14400.
    EXPECT_EQ(newYork.secondsFromGMT(utcDate(2024, 1, 15, 12)), -5 * 3600);
    EXPECT_EQ(newYork.secondsFromGMT(utcDate(2024, 7, 15, 12)), -4 * 3600);
    EXPECT_EQ(testing::zone("Asia/Shanghai").secondsFromGMT(utcDate(2024, 7, 15)), 8 * 3600);
}

TEST(TimeZoneTests, LargestClockChangeWithinASpanIsReadFromTheTable) {
    struct Case {
        const char* zone;
        Date first;
        Date last;
        // Zero means the table covers the span and finds no change; nullopt means it cannot answer
        // for that span.
        std::optional<std::int32_t> largestMillis;
    };
    // For New York in 2024 the clocks move on 10 March and 3 November, so 9 to 12 March holds one
    // change of 3,600,000 ms and April to October holds none.
    const std::vector<Case> cases = {
        {"UTC", utcDate(2024, 1, 1), utcDate(2024, 12, 31), 0},
        {"Asia/Shanghai", utcDate(2000, 1, 1), utcDate(2030, 1, 1), 0},
        {"America/New_York", utcDate(2024, 3, 9), utcDate(2024, 3, 12), 3600 * 1000},
        {"America/New_York", utcDate(2024, 4, 1), utcDate(2024, 10, 1), 0},
        // Samoa left out 30 December 2011 by moving a whole day ahead.
        {"Pacific/Apia", utcDate(2011, 12, 1), utcDate(2012, 1, 15), 24 * 3600 * 1000},
        // Past the table's end, where ICU answers alone.
        {"America/New_York", utcDate(2500, 1, 1), utcDate(2500, 12, 31), std::nullopt},
    };
    for (const Case& test : cases) {
        const TimeZone zone = *TimeZone::named(test.zone);
        EXPECT_EQ(zone.offsets().largestChangeWithin(test.first.timeIntervalSince1970() * 1000.0,
                                                      test.last.timeIntervalSince1970() * 1000.0),
                  test.largestMillis)
            << test.zone << " " << test.first.timeIntervalSince1970();
    }
}

TEST(TimeZoneTests, SystemZoneCanBeReplacedForAScope) {
    {
        TimeZone::ScopedSystemOverride override(testing::zone("Asia/Tokyo"));
        EXPECT_EQ(TimeZone::system().identifier(), "Asia/Tokyo");
        {
            TimeZone::ScopedSystemOverride inner(testing::zone("Europe/Paris"));
            EXPECT_EQ(TimeZone::system().identifier(), "Europe/Paris");
        }
        // Ending the inner scope brings back the outer override, not the machine's own zone.
        EXPECT_EQ(TimeZone::system().identifier(), "Asia/Tokyo");
    }
    // With both overrides gone the zone depends on the machine, so the test only asks that its
    // identifier can be looked up again.
    EXPECT_TRUE(TimeZone::named(TimeZone::system().identifier()).has_value());
}

}  // namespace kelvo
