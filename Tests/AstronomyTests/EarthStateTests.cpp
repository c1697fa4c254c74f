#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "Astronomy/EarthState.hpp"

namespace kelvo {
namespace {

// Days since J2000 (TT) at which our sum of Earth's series meets ERFA's eraEpv00.
std::vector<double> instants() {
    std::vector<double> days = {
        0.0,       // J2000
        -36524.5,  // 1900-01-01
        36889.5,   // 2101-01-01, past the last solar term
        -100.0 * ERFA_DJY,  // the ends of the series' stated range
        100.0 * ERFA_DJY,
        -250.0 * ERFA_DJY,  // far outside it: the sum still matches term for term
        250.0 * ERFA_DJY,
    };
    std::mt19937_64 random(2000);
    std::uniform_real_distribution<double> within(-36525.0 * 1.1, 36525.0 * 1.1);
    for (int i = 0; i < 5000; ++i) days.push_back(within(random));
    return days;
}

TEST(EarthStateTests, SumsTheSeriesAsErfaDoes) {
    // A centimetre is 7e-14 au; the solar terms need a kilometre.
    constexpr double positionTolerance = 2e-13;  // au
    constexpr double velocityTolerance = 5e-15;  // au/day
    double worstPosition = 0;
    double worstVelocity = 0;
    for (const double tt : instants()) {
        SCOPED_TRACE("TT " + std::to_string(tt) + " days from J2000");
        double heliocentric[2][3];
        double barycentric[2][3];
        eraEpv00(ERFA_DJ00, tt, heliocentric, barycentric);
        const EarthState state = EarthState::at(tt);
        ASSERT_EQ(state.tt, tt);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(state.heliocentric[0][axis], heliocentric[0][axis], positionTolerance) << "axis " << axis;
            EXPECT_NEAR(state.barycentric[0][axis], barycentric[0][axis], positionTolerance) << "axis " << axis;
            EXPECT_NEAR(state.heliocentric[1][axis], heliocentric[1][axis], velocityTolerance) << "axis " << axis;
            EXPECT_NEAR(state.barycentric[1][axis], barycentric[1][axis], velocityTolerance) << "axis " << axis;
            worstPosition = std::fmax(worstPosition, std::fabs(state.heliocentric[0][axis] - heliocentric[0][axis]));
            worstPosition = std::fmax(worstPosition, std::fabs(state.barycentric[0][axis] - barycentric[0][axis]));
            worstVelocity = std::fmax(worstVelocity, std::fabs(state.heliocentric[1][axis] - heliocentric[1][axis]));
            worstVelocity = std::fmax(worstVelocity, std::fabs(state.barycentric[1][axis] - barycentric[1][axis]));
        }
    }
    RecordProperty("largestPositionDifferenceAu", std::to_string(worstPosition));
    RecordProperty("largestVelocityDifferenceAuPerDay", std::to_string(worstVelocity));
}

}  // namespace
}  // namespace kelvo
