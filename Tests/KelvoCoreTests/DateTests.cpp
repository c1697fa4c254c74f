/*
 * Checks that a date counts seconds from its own reference instant and converts to and from the
 * 1970 count, and that the clock can be pinned for one scope.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Date.hpp"

#include <cmath>
#include <limits>

namespace kelvo {

TEST(DateTests, ConvertsBetweenTheTwoReferenceDates) {
    // The two references, 1 January 1970 and 1 January 2001 in UTC, lie 11,323 days apart, and
    // 11,323 × 86,400 is 978,307,200.
    EXPECT_EQ(Date(0).timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(Date::fromSecondsSince1970(0).timeIntervalSinceReferenceDate(), -978307200.0);
    EXPECT_EQ(Date(10.5).timeIntervalSince(Date(0.25)), 10.25);
    EXPECT_LT(Date(1), Date(2));
}

TEST(DateTests, WholeSecondsTruncateTowardZero) {
    EXPECT_EQ(Date::fromSecondsSince1970(1.9).wholeSecondsSince1970(), 1);
    EXPECT_EQ(Date::fromSecondsSince1970(-1.9).wholeSecondsSince1970(), -1);
    // Rounding down would give -1 here and -2 in the line above.
    EXPECT_EQ(Date::fromSecondsSince1970(-0.5).wholeSecondsSince1970(), 0);
    EXPECT_EQ(Date(std::numeric_limits<double>::infinity()).wholeSecondsSince1970(), std::nullopt);
    EXPECT_EQ(Date(std::nan("")).wholeSecondsSince1970(), std::nullopt);
    // Finite, yet too large for an integer count, so it gives no value, just like infinity.
    EXPECT_EQ(Date(1e300).wholeSecondsSince1970(), std::nullopt);
    EXPECT_FALSE(Date(std::nan("")).isFinite());
}

TEST(ClockTests, OverrideHoldsForItsScopeOnly) {
    const Date fixed(123456.0);
    {
        Clock::ScopedOverride override(fixed);
        EXPECT_EQ(Clock::now(), fixed);
    }
    EXPECT_GT(Clock::now().timeIntervalSinceReferenceDate(), 8e8);  // some time after 2026
}

}  // namespace kelvo
