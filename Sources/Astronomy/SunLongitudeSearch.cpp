#include <cmath>
#include <optional>

#include "Astronomy/Astronomy.hpp"
#include "Astronomy/EarthState.hpp"
#include "Astronomy/LowPrecisionSun.hpp"

namespace kelvo {
namespace {

constexpr double toleranceDays = 0.01 / 86400.0;
constexpr double daysPerTropicalYear = 365.24219;
// How far the Earth state is carried before the full series is summed again; the low-precision
// sun starts the search well inside this.
constexpr double carriedDays = 0.05;
constexpr int maximumIterations = 20;

// In (-180, 180] degrees.
double wrapped(double degrees) {
    double difference = std::fmod(degrees, 360.0);
    if (difference <= -180.0) difference += 360.0;
    if (difference > 180.0) difference -= 360.0;
    return difference;
}

// Newton steps on the low-precision sun from a guess within a few days of its crossing.
double estimatedCrossing(double targetLon, double ut) {
    for (int iteration = 0; iteration < maximumIterations; ++iteration) {
        const LowPrecisionSun sun = LowPrecisionSun::at(Astronomy_TimeFromDays(ut).tt);
        const double step = wrapped(sun.longitude - targetLon) / sun.degreesPerDay;
        ut -= step;
        if (std::fabs(step) < 1e-6) break;
    }
    return ut;
}

// The crossing of the full computation near an estimate, by Newton steps that take their slope
// from the low-precision sun: each step shrinks the error some thousandfold, so three evaluations
// usually do, and all of them fall close enough to share one sum of Earth's series.
std::optional<double> refinedCrossing(double targetLon, double ut) {
    astro_time_t time = Astronomy_TimeFromDays(ut);
    EarthState anchor = EarthState::at(time.tt);
    for (int iteration = 0; iteration < maximumIterations; ++iteration) {
        if (std::fabs(time.tt - anchor.tt) > carriedDays) anchor = EarthState::at(time.tt);
        const double past = wrapped(apparentSun(anchor.movedTo(time.tt)).elon - targetLon);
        const double step = past / LowPrecisionSun::at(time.tt).degreesPerDay;
        ut -= step;
        time = Astronomy_TimeFromDays(ut);
        if (std::fabs(step) < toleranceDays) return ut;
    }
    return std::nullopt;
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

    // The low-precision sun picks the crossing from a degree before the start on; when the full
    // computation puts that one before the start, the one a year later is the first.
    const LowPrecisionSun atStart = LowPrecisionSun::at(startTime.tt);
    double arc = std::fmod(targetLon - atStart.longitude, 360.0);
    if (arc < -1.0) arc += 360.0;
    if (arc >= 359.0) arc -= 360.0;
    double guess = start + arc / atStart.degreesPerDay;
    for (int year = 0; year < 2; ++year) {
        const std::optional<double> crossing = refinedCrossing(targetLon, estimatedCrossing(targetLon, guess));
        if (!crossing) {
            result.status = ASTRO_NO_CONVERGE;
            return result;
        }
        if (*crossing >= start) {
            if (*crossing > end) return result;  // not reached within the limit
            result.status = ASTRO_SUCCESS;
            result.time = Astronomy_TimeFromDays(*crossing);
            return result;
        }
        guess = *crossing + daysPerTropicalYear;
    }
    result.status = ASTRO_NO_CONVERGE;
    return result;
}

}  // namespace kelvo
