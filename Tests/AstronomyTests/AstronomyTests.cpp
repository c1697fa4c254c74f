/*
 * Checks the time scale, the delta T curve and the solar longitude search against known dates and
 * hand-worked values. The tests build on one another: the search results are compared with times
 * made by Astronomy_MakeTime, which the first test pins down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Astronomy/Astronomy.hpp"

namespace kelvo {
namespace {

TEST(AstronomyTimeTests, CountsDaysFromNoonOfTheFirstOfJanuary2000) {
    EXPECT_DOUBLE_EQ(Astronomy_MakeTime(2000, 1, 1, 12, 0, 0.0).ut, 0.0);
    // 10957 days separate the two midnights, and the count starts half a day later, at noon.
    EXPECT_DOUBLE_EQ(Astronomy_MakeTime(1970, 1, 1, 0, 0, 0.0).ut, -10957.5);
    EXPECT_DOUBLE_EQ(Astronomy_MakeTime(2024, 12, 21, 9, 20, 18.0).ut, 9120.5 + (9 * 3600 + 20 * 60 + 18) / 86400.0);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February.
    EXPECT_DOUBLE_EQ(Astronomy_MakeTime(1900, 3, 1, 0, 0, 0.0).ut - Astronomy_MakeTime(1900, 2, 28, 0, 0, 0.0).ut, 1.0);
    // An impossible month gives NaN, which the search below must refuse as a start time.
    EXPECT_TRUE(std::isnan(Astronomy_MakeTime(2024, 13, 1, 0, 0, 0.0).ut));
}

TEST(AstronomyTimeTests, DeltaTFollowsTheEspenakMeeusPolynomials) {
    // Decimal year y = 2000 + (ut − 14) / 365.24217.
    const auto utOfYear = [](double year) { return (year - 2000.0) * 365.24217 + 14.0; };
    // Most years chosen reduce a polynomial to its constant term. The others are written out: 2010
    // lies ten years from 2000, so its terms are 0.32217 × 10 and 0.005589 × 100.
    const struct {
        double year;
        double seconds;
    } cases[] = {
        {1880.0, 7.62 + 20 * 0.5737 - 400 * 0.251754 + 8000 * 0.01680668 - 160000 * 0.0004473624 + 3200000 / 233174.0},
        {1900.0, -2.79},
        {1920.0, 21.20},
        {1950.0, 29.07},
        {1975.0, 45.45},
        {2000.0, 63.86},
        {2010.0, 62.92 + 3.2217 + 0.5589},
        {2100.0, -20.0 + 32.0 * 2.8 * 2.8 - 0.5628 * 50.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Astronomy_DeltaT_EspenakMeeus(utOfYear(c.year)), c.seconds, 1e-9) << c.year;
    }
    // The pieces meet within a second at their boundaries.
    for (double boundary : {1900.0, 1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2050.0}) {
        // A billionth of a year before the boundary still selects the earlier piece.
        EXPECT_NEAR(Astronomy_DeltaT_EspenakMeeus(utOfYear(boundary - 1e-9)),
                    Astronomy_DeltaT_EspenakMeeus(utOfYear(boundary)), 1.0)
            << boundary;
    }
    const astro_time_t time = Astronomy_TimeFromDays(utOfYear(2000.0));
    // Both scales count days, so their difference is multiplied by 86400 to give seconds.
    EXPECT_NEAR((time.tt - time.ut) * 86400.0, 63.86, 1e-6);
}

// The solstice comes about 6.4 days after the start, so a limit of 10 days reaches it and one of 6
// does not.
TEST(SunLongitudeSearchTests, FindsTheFirstCrossingWithinTheLimitOnly) {
    const astro_time_t start = Astronomy_MakeTime(2024, 12, 15, 0, 0, 0.0);
    const astro_search_result_t solstice = Astronomy_SearchSunLongitude(270.0, start, 10.0);
    ASSERT_EQ(solstice.status, ASTRO_SUCCESS);
    // 2024-12-21 09:20:19 UTC, give or take a minute.
    EXPECT_NEAR(solstice.time.ut, Astronomy_MakeTime(2024, 12, 21, 9, 20, 19.0).ut, 60.0 / 86400.0);

    // Too short a limit, a target already passed, and nonsense arguments.
    EXPECT_EQ(Astronomy_SearchSunLongitude(270.0, start, 6.0).status, ASTRO_SEARCH_FAILURE);
    // The sun passed 255° about a week before the start.
    EXPECT_EQ(Astronomy_SearchSunLongitude(255.0, start, 10.0).status, ASTRO_SEARCH_FAILURE);
    EXPECT_EQ(Astronomy_SearchSunLongitude(NAN, start, 10.0).status, ASTRO_INVALID_PARAMETER);
    EXPECT_EQ(Astronomy_SearchSunLongitude(270.0, start, -1.0).status, ASTRO_INVALID_PARAMETER);
    EXPECT_EQ(Astronomy_SearchSunLongitude(270.0, Astronomy_MakeTime(2024, 13, 1, 0, 0, 0.0), 10.0).status,
              ASTRO_INVALID_PARAMETER);

    // A whole-year limit reaches a target the sun passed a week ago; longitudes wrap at 360.
    const astro_search_result_t nextYear = Astronomy_SearchSunLongitude(255.0, start, 366.0);
    ASSERT_EQ(nextYear.status, ASTRO_SUCCESS);
    EXPECT_GT(nextYear.time.ut - start.ut, 350.0);
    const astro_search_result_t wrapped = Astronomy_SearchSunLongitude(
        360.0, Astronomy_MakeTime(2024, 3, 15, 0, 0, 0.0), 10.0);
    ASSERT_EQ(wrapped.status, ASTRO_SUCCESS);
    // 0.01 day is a little over 14 minutes.
    EXPECT_NEAR(wrapped.time.ut, Astronomy_MakeTime(2024, 3, 20, 3, 6, 0.0).ut, 0.01);
}

}  // namespace
}  // namespace kelvo
