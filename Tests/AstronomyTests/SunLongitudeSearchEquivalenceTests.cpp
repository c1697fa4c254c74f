/*
 * Holds the library's solar longitude search to the results of a slower reference search written
 * out here. One test runs both over 24 terms a year from 1900 to 2100; the other places starts and
 * limits close around three crossings, where a tiny error would change the year found or whether
 * anything is found. Statuses must be equal, and successful times must agree within a twentieth of
 * a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "Astronomy/Astronomy.hpp"

namespace kelvo {
namespace {

// The search as it stood before it took its bracket from a low-precision sun and summed Earth's
// series once per search: every evaluation the full computation, bracketed by the sun's slowest
// and fastest motion, secant steps inside the bracket. Kept here as the reference the faster
// search must reproduce.
namespace reference {

constexpr double slowestDegreesPerDay = 0.94;
constexpr double fastestDegreesPerDay = 1.03;
constexpr double toleranceDays = 0.01 / 86400.0;
constexpr int maximumIterations = 50;

// Degrees by which the sun is past the target, negative before the crossing. fmod keeps the sign
// of its first argument, hence both corrections: 359° against 0° becomes -1, and 1° against 359°
// goes from -358 to 2.
double pastTarget(double ut, double targetLon) {
    double difference = std::fmod(Astronomy_SunPosition(Astronomy_TimeFromDays(ut)).elon - targetLon, 360.0);
    if (difference <= -180.0) difference += 360.0;
    if (difference > 180.0) difference -= 360.0;
    return difference;
}

astro_search_result_t searchSunLongitude(double targetLon, astro_time_t startTime, double limitDays) {
    astro_search_result_t result;
    const double start = startTime.ut;
    const double end = start + limitDays;
    // The arc still to travel, always forwards. With the sun at 271° and a target of 270°, -1
    // becomes 359, so a target just passed means next year's crossing.
    double arc = std::fmod(targetLon - Astronomy_SunPosition(startTime).elon, 360.0);
    if (arc < 0) arc += 360.0;
    // With no arc the bracket would have no width, and the secant step would divide zero by zero.
    if (arc == 0) {
        result.status = ASTRO_SUCCESS;
        result.time = startTime;
        return result;
    }
    // The fastest motion gives the earliest possible crossing and the slowest the latest: an arc
    // of 6° lies between about 5.83 and 6.38 days after the start. The later bound is cut off at
    // the limit.
    double low = start + arc / fastestDegreesPerDay;
    double high = std::fmin(start + arc / slowestDegreesPerDay, end);
    // Even at the fastest motion the sun arrives after the limit.
    if (low > end) return result;
    double lowValue = pastTarget(low, targetLon);
    double highValue = pastTarget(high, targetLon);
    // Still short of the target at the upper bound, so there is no crossing within the limit.
    if (highValue < 0) return result;
    // A lower bound already past the target means the bracket does not hold the crossing.
    if (lowValue > 0) {
        result.status = ASTRO_NO_CONVERGE;
        return result;
    }
    double previous = low;
    double previousValue = lowValue;
    double current = high;
    double currentValue = highValue;
    for (int iteration = 0; iteration < maximumIterations; ++iteration) {
        // The zero of the straight line through the last two points.
        double next = current - currentValue * (current - previous) / (currentValue - previousValue);
        // Written as a negation so that NaN also falls back to the midpoint, as does an infinite
        // step from two equal values.
        if (!(next > low && next < high)) next = 0.5 * (low + high);
        const double nextValue = pastTarget(next, targetLon);
        // Keeps the crossing enclosed: `low` stays before the target, `high` at or past it.
        if (nextValue < 0) {
            low = next;
        } else {
            high = next;
        }
        // Must be taken before `current` is overwritten below.
        const double step = std::fabs(next - current);
        previous = current;
        previousValue = currentValue;
        current = next;
        currentValue = nextValue;
        // Stops once the step or the bracket is under 0.01 s, or on an exact hit.
        if (step < toleranceDays || high - low < toleranceDays || nextValue == 0) {
            result.status = ASTRO_SUCCESS;
            result.time = Astronomy_TimeFromDays(current);
            return result;
        }
    }
    result.status = ASTRO_NO_CONVERGE;
    return result;
}

}  // namespace reference

// Five times the reference's own stopping tolerance.
constexpr double agreementSeconds = 0.05;

TEST(SunLongitudeSearchEquivalenceTests, EveryTermOfEveryYearStaysWhereTheFullSearchPutsIt) {
    double worst = 0;
    for (int year = 1900; year <= 2100; ++year) {
        for (int term = 0; term < 24; ++term) {
            SCOPED_TRACE("term " + std::to_string(term) + " of " + std::to_string(year));
            const double longitude = std::fmod(term * 15.0 + 285.0, 360.0);
            // Term 0 is 285°, sought from 1 January; term 23 is 270°, sought from 15 December.
            const astro_time_t start = Astronomy_MakeTime(year, term / 2 + 1, term % 2 == 0 ? 1 : 15, 0, 0, 0.0);
            const astro_search_result_t expected = reference::searchSunLongitude(longitude, start, 10.0);
            const astro_search_result_t found = Astronomy_SearchSunLongitude(longitude, start, 10.0);
            ASSERT_EQ(expected.status, ASTRO_SUCCESS);
            ASSERT_EQ(found.status, ASTRO_SUCCESS);
            const double seconds = std::fabs(found.time.ut - expected.time.ut) * 86400.0;
            EXPECT_LE(seconds, agreementSeconds);
            worst = std::fmax(worst, seconds);
        }
    }
    std::cout << "largest difference from the full search over 4824 terms: " << worst << " s\n";
    RecordProperty("largestDifferenceSeconds", std::to_string(worst));
}

TEST(SunLongitudeSearchEquivalenceTests, StartsAroundACrossingAndLimitsAgreeWithTheFullSearch) {
    // Starts just before and just after an event decide between this year's crossing and next
    // year's; limits just short of and past it decide between a date and none.
    const double second = 1.0 / 86400.0;
    const struct {
        double longitude;
        double eventUt;  // the full search's crossing, near which the starts are placed
    } events[] = {
        {0.0, Astronomy_MakeTime(2024, 3, 20, 3, 6, 0.0).ut},
        {270.0, Astronomy_MakeTime(1900, 12, 22, 7, 41, 0.0).ut},
        {105.0, Astronomy_MakeTime(2100, 7, 7, 0, 0, 0.0).ut},
    };
    // Days before the event, so negative values start after it. From one second past, the next
    // crossing is about a year away, and only the limit of 370 days reaches it.
    const double startsBefore[] = {3.0, 1.0, 0.1, 60.0 * second, 1.0 * second, -1.0 * second, -60.0 * second, -2.0};
    const double limits[] = {0.0, 0.5, 3.5, 10.0, 370.0};
    for (const auto& event : events) {
        // The times in the table are too coarse for starts one second from the event, so the
        // reference search refines them first, beginning five days earlier.
        const double eventUt =
            reference::searchSunLongitude(event.longitude, Astronomy_TimeFromDays(event.eventUt - 5.0), 10.0).time.ut;
        for (const double before : startsBefore) {
            for (const double limit : limits) {
                SCOPED_TRACE("longitude " + std::to_string(event.longitude) + ", start " + std::to_string(before) +
                             " days before, limit " + std::to_string(limit));
                const astro_time_t start = Astronomy_TimeFromDays(eventUt - before);
                const astro_search_result_t expected = reference::searchSunLongitude(event.longitude, start, limit);
                const astro_search_result_t found = Astronomy_SearchSunLongitude(event.longitude, start, limit);
                // Failures must match as well; times are compared only when there is one to
                // compare.
                ASSERT_EQ(found.status, expected.status);
                if (expected.status == ASTRO_SUCCESS) {
                    EXPECT_LE(std::fabs(found.time.ut - expected.time.ut) * 86400.0, agreementSeconds);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kelvo
