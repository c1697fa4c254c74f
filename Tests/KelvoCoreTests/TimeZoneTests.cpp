#include <gtest/gtest.h>

#include "KelvoCore/Support/TimeZone.hpp"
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
    EXPECT_EQ(newYork.secondsFromGMT(utcDate(2024, 1, 15, 12)), -5 * 3600);
    EXPECT_EQ(newYork.secondsFromGMT(utcDate(2024, 7, 15, 12)), -4 * 3600);
    EXPECT_EQ(testing::zone("Asia/Shanghai").secondsFromGMT(utcDate(2024, 7, 15)), 8 * 3600);
}

TEST(TimeZoneTests, SystemZoneCanBeReplacedForAScope) {
    {
        TimeZone::ScopedSystemOverride override(testing::zone("Asia/Tokyo"));
        EXPECT_EQ(TimeZone::system().identifier(), "Asia/Tokyo");
        {
            TimeZone::ScopedSystemOverride inner(testing::zone("Europe/Paris"));
            EXPECT_EQ(TimeZone::system().identifier(), "Europe/Paris");
        }
        EXPECT_EQ(TimeZone::system().identifier(), "Asia/Tokyo");
    }
    EXPECT_TRUE(TimeZone::named(TimeZone::system().identifier()).has_value());
}

}  // namespace kelvo
