#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "Astronomy/SineCosine.hpp"

namespace kelvo {
namespace {

constexpr double quarterTurn = std::numbers::pi / 2;

// Two angles a call, each checked in both lanes, against libm within what the angle's own
// rounding allows.
void expectAgreesWithLibm(double first, double second) {
    const SineCosinePair found = sineCosine(DoublePair{first, second});
    const double angles[] = {first, second};
    for (int lane = 0; lane < 2; ++lane) {
        const double angle = angles[lane];
        const double tolerance = 1.2e-16 * std::fmax(1.0, std::fabs(angle));
        EXPECT_NEAR(found.sine[lane], std::sin(angle), tolerance) << "sine of " << angle;
        EXPECT_NEAR(found.cosine[lane], std::cos(angle), tolerance) << "cosine of " << angle;
    }
}

TEST(SineCosineTests, EveryQuadrantAndItsEdgesAgreeWithLibm) {
    // Around each multiple of a quarter turn the quadrant number changes and the signs and the
    // roles of the two series swap; the halfway points are where the series run longest.
    for (int quadrant = -9; quadrant <= 9; ++quadrant) {
        const double edge = quadrant * quarterTurn;
        for (const double offset : {0.0, 1e-12, -1e-12, 0.3, -0.3, quarterTurn / 2, -quarterTurn / 2}) {
            expectAgreesWithLibm(edge + offset, -(edge + offset));
        }
    }
}

TEST(SineCosineTests, LargeAnglesAgreeWithLibm) {
    // Earth's series reach 4e4 radians over two centuries; the quarter turn's first part stops
    // multiplying exactly past 1.6e6.
    const double angles[] = {0.0, -0.0, 4.17e4, -4.17e4, 1.6e6, 1.7e6, -3.3e7, 1e9, 1e12, -1e12};
    for (const double angle : angles) expectAgreesWithLibm(angle, angle / 3);

    std::mt19937_64 random(19);
    for (const double range : {1.0, 1e2, 1e5, 1e8, 1e12}) {
        std::uniform_real_distribution<double> angle(-range, range);
        for (int i = 0; i < 20000; ++i) expectAgreesWithLibm(angle(random), angle(random));
    }
}

}  // namespace
}  // namespace kelvo
