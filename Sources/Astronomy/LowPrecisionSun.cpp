/*
 * Evaluates a short closed formula for the sun's longitude in degrees, along with its daily rate,
 * found by differentiating the same terms rather than by a second evaluation.
 */
#include "Astronomy/LowPrecisionSun.hpp"

#include <cmath>

#include <erfam.h>

namespace kelvo {

LowPrecisionSun LowPrecisionSun::at(double tt) {
    const double t = tt / ERFA_DJC;  // Julian centuries from J2000
    const double meanLongitude = 280.46646 + t * (36000.76983 + t * 0.0003032);
    const double meanAnomaly = (357.52911 + t * (35999.05029 - t * 0.0001537)) * ERFA_DD2R;
    const double anomalyRate = (35999.05029 - 2.0 * t * 0.0001537) * ERFA_DD2R;
    const double node = (125.04 - 1934.136 * t) * ERFA_DD2R;

    // Equation of centre, then aberration and the main nutation term.
    const double c1 = 1.914602 - t * (0.004817 + t * 0.000014);
    const double c2 = 0.019993 - t * 0.000101;
    const double c3 = 0.000289;
    const double centre = c1 * std::sin(meanAnomaly) + c2 * std::sin(2 * meanAnomaly) + c3 * std::sin(3 * meanAnomaly);
    // The chain rule gives the factors 2 and 3; the slow drift of c1 and c2 is left out.
    const double centreRate = anomalyRate * (c1 * std::cos(meanAnomaly) + 2 * c2 * std::cos(2 * meanAnomaly) +
                                             3 * c3 * std::cos(3 * meanAnomaly));
    const double nutationAndAberration = -0.00569 - 0.00478 * std::sin(node);
    // Positive because the node's angle decreases with time, which cancels the minus before the
    // sine.
    const double nutationRate = 0.00478 * 1934.136 * ERFA_DD2R * std::cos(node);

    LowPrecisionSun sun;
    // Not reduced to 0–360: at t = 1 the mean longitude alone is about 36281.
    sun.longitude = meanLongitude + centre + nutationAndAberration;
    sun.degreesPerDay = (36000.76983 + 2.0 * t * 0.0003032 + centreRate + nutationRate) / ERFA_DJC;
    return sun;
}

}  // namespace kelvo
