#include <cmath>

#include "Astronomy/Astronomy.hpp"

namespace kelvo {
namespace {

// The sun's apparent motion stays between 0.953 and 1.020 degrees a day over the year; these
// bounds, a little wider, bracket the moment it covers a given arc.
constexpr double slowestDegreesPerDay = 0.94;
constexpr double fastestDegreesPerDay = 1.03;
constexpr double toleranceDays = 0.01 / 86400.0;
constexpr int maximumIterations = 50;

// How far past the target the sun stands, in (-180, 180] degrees: it rises through zero at the event.
double pastTarget(double ut, double targetLon) {
    double difference = std::fmod(Astronomy_SunPosition(Astronomy_TimeFromDays(ut)).elon - targetLon, 360.0);
    if (difference <= -180.0) difference += 360.0;
    if (difference > 180.0) difference -= 360.0;
    return difference;
}

}  // namespace

astro_search_result_t Astronomy_SearchSunLongitude(double targetLon, astro_time_t startTime, double limitDays) {
    astro_search_result_t result;
    if (!std::isfinite(targetLon) || !std::isfinite(startTime.ut) || !std::isfinite(limitDays) || limitDays < 0) {
        result.status = ASTRO_INVALID_PARAMETER;
        return result;
    }
    const double start = startTime.ut;
    const double end = start + limitDays;

    // The arc still to go at the start decides where the event can lie.
    double arc = std::fmod(targetLon - Astronomy_SunPosition(startTime).elon, 360.0);
    if (arc < 0) arc += 360.0;
    if (arc == 0) {
        result.status = ASTRO_SUCCESS;
        result.time = startTime;
        return result;
    }
    double low = start + arc / fastestDegreesPerDay;
    double high = std::fmin(start + arc / slowestDegreesPerDay, end);
    if (low > end) return result;
    double lowValue = pastTarget(low, targetLon);
    double highValue = pastTarget(high, targetLon);
    if (highValue < 0) return result;  // not yet reached at the limit
    if (lowValue > 0) {
        result.status = ASTRO_NO_CONVERGE;  // the rate bounds failed to bracket the event
        return result;
    }

    // Secant steps on the nearly straight curve, kept inside the bracket; bisection when a step leaves it.
    double previous = low;
    double previousValue = lowValue;
    double current = high;
    double currentValue = highValue;
    for (int iteration = 0; iteration < maximumIterations; ++iteration) {
        double next = current - currentValue * (current - previous) / (currentValue - previousValue);
        if (!(next > low && next < high)) next = 0.5 * (low + high);
        const double nextValue = pastTarget(next, targetLon);
        if (nextValue < 0) {
            low = next;
        } else {
            high = next;
        }
        const double step = std::fabs(next - current);
        previous = current;
        previousValue = currentValue;
        current = next;
        currentValue = nextValue;
        if (step < toleranceDays || high - low < toleranceDays || nextValue == 0) {
            result.status = ASTRO_SUCCESS;
            result.time = Astronomy_TimeFromDays(current);
            return result;
        }
    }
    result.status = ASTRO_NO_CONVERGE;
    return result;
}

}  // namespace kelvo
