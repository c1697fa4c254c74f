#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "Astronomy/NutationInLongitude.hpp"

namespace kelvo {
namespace {

TEST(NutationInLongitudeTests, AgreesWithErfa) {
    // Edges of the solar terms' centuries, the 18.6-year node cycle's extremes around 2006 and
    // 2015, and random days over six centuries; a microarcsecond is 5e-12 rad, the solar terms need
    // about a milliarcsecond.
    std::vector<double> days = {0.0, -36524.5, 36889.5, 2372.0, 5772.0, -219150.0, 219150.0};
    std::mt19937_64 random(77);
    std::uniform_real_distribution<double> within(-36525.0 * 3, 36525.0 * 3);
    for (int i = 0; i < 20000; ++i) days.push_back(within(random));
    for (const double tt : days) {
        double longitude = 0;
        double obliquity = 0;
        eraNut00b(ERFA_DJ00, tt, &longitude, &obliquity);
        EXPECT_NEAR(nutationInLongitude(tt), longitude, 1e-15) << "TT " << tt << " days from J2000";
    }
}

}  // namespace
}  // namespace kelvo
