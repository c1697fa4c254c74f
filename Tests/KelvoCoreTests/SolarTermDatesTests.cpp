/*
 * Checks the longitude of solar terms, the instant at which a term falls in a given year, and the
 * local day that instant belongs to. instant answers from a cache that all callers share, and date
 * turns the instant into the midnight that begins its day in the zone passed in. Known calendar
 * days check the results from outside. The last two tests check the cache itself, under several
 * threads and against the search for every term and supported year.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/SolarTermSearch.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "LunarTestSupport.hpp"
#include "StringEnumerationPrinting.hpp"

namespace kelvo {
namespace {

using testing::localTime;
using testing::utcDate;
using testing::zone;

TEST(SolarTermDatesTests, LongitudesStepFifteenDegreesFromXiaohan) {
    EXPECT_EQ(SolarTerm(SolarTerm::xiaohan).longitude(), 285.0);
    EXPECT_EQ(SolarTerm(SolarTerm::dahan).longitude(), 300.0);
    EXPECT_EQ(SolarTerm(SolarTerm::lichun).longitude(), 315.0);
    // The longitude wraps at 360: chunfen has index 5, and 285 + 5 * 15 = 360, which is 0.
    EXPECT_EQ(SolarTerm(SolarTerm::chunfen).longitude(), 0.0);
    EXPECT_EQ(SolarTerm(SolarTerm::xiazhi).longitude(), 90.0);
    EXPECT_EQ(SolarTerm(SolarTerm::qiufen).longitude(), 180.0);
    EXPECT_EQ(SolarTerm(SolarTerm::dongzhi).longitude(), 270.0);
    EXPECT_EQ(EventIcon::forTerm(SolarTerm::shuangjiang), EventIcon::termShuangjiang);
    EXPECT_EQ(EventIcon::forTerm(SolarTerm::shuangjiang).rawValue(), "term_shuangjiang");
    EXPECT_EQ(SolarTerm::supportedYears.lowerBound, 1900);
    EXPECT_EQ(SolarTerm::supportedYears.upperBound, 2100);
}

TEST(SolarTermDatesTests, InstantsExistFor1900To2100Only) {
    const SolarTerm dongzhi = SolarTerm::dongzhi;
    const std::optional<Date> solstice = dongzhi.instant(2024);
    // Stops the test on an empty result, because the next line dereferences it.
    ASSERT_TRUE(solstice);
    EXPECT_NEAR(solstice->timeIntervalSince(utcDate(2024, 12, 21, 9, 20, 19)), 0.0, 60.0);
    EXPECT_EQ(dongzhi.instant(2024), solstice);  // from the cache, the identical instant

    // The first and the last term of a year are both tried, so the limits have to hold for the
    // whole calendar year at either end.
    for (const SolarTerm term : {SolarTerm(SolarTerm::xiaohan), SolarTerm(SolarTerm::dongzhi)}) {
        EXPECT_EQ(term.instant(1899), std::nullopt) << term.rawValue();
        EXPECT_EQ(term.instant(2101), std::nullopt) << term.rawValue();
        EXPECT_EQ(term.date(2101, TimeZone::utc()), std::nullopt) << term.rawValue();
        ASSERT_TRUE(term.instant(1900)) << term.rawValue();
        ASSERT_TRUE(term.instant(2100)) << term.rawValue();
    }
    // The first and the last term searched: 1900-01-05 18:04 and 2100-12-21 UTC.
    EXPECT_EQ(SolarTerm(SolarTerm::xiaohan).date(1900, TimeZone::utc()), utcDate(1900, 1, 5));
    EXPECT_EQ(SolarTerm(SolarTerm::dongzhi).date(2100, TimeZone::utc()), utcDate(2100, 12, 21));
    // An extreme year must be turned away before any arithmetic on it, since subtracting from the
    // smallest int64 overflows.
    EXPECT_EQ(SolarTerm(SolarTerm::xiaohan).instant(std::numeric_limits<std::int64_t>::min()), std::nullopt);
}

TEST(SolarTermDatesTests, TheDaysOf2024InChina) {
    const TimeZone shanghai = zone("Asia/Shanghai");
    // Rows follow the term index, beginning with xiaohan at 0, and hold month and day.
    const int days[24][2] = {
        {1, 6},  {1, 20}, {2, 4},  {2, 19}, {3, 5},  {3, 20}, {4, 4},  {4, 19},  {5, 5},   {5, 20},  {6, 5},   {6, 21},
        {7, 6},  {7, 22}, {8, 7},  {8, 22}, {9, 7},  {9, 22}, {10, 8}, {10, 23}, {11, 7}, {11, 22}, {12, 6}, {12, 21},
    };
    for (const SolarTerm term : SolarTerm::allCases()) {
        const auto [month, day] = days[term.index()];
        EXPECT_EQ(term.date(2024, shanghai), localTime(shanghai, 2024, month, day)) << term.rawValue();
    }
}

TEST(SolarTermDatesTests, TheDayDependsOnTheZone) {
    // The June solstice of 2024 came at 20:51 UTC: the 20th in UTC and in Los Angeles, already the
    // 21st in Shanghai; each result is the local midnight.
    const SolarTerm xiazhi = SolarTerm::xiazhi;
    // At eight hours ahead of UTC, 20:51 becomes 04:51 on the 21st in Shanghai; at seven hours
    // behind in summer it is 13:51 on the 20th in Los Angeles.
    const TimeZone shanghai = zone("Asia/Shanghai");
    EXPECT_EQ(xiazhi.date(2024, TimeZone::utc()), utcDate(2024, 6, 20));
    EXPECT_EQ(xiazhi.date(2024, shanghai), localTime(shanghai, 2024, 6, 21));
    EXPECT_EQ(xiazhi.date(2024, zone("America/Los_Angeles")), localTime(zone("America/Los_Angeles"), 2024, 6, 20));
}

TEST(SolarTermDatesTests, ConcurrentCallersAgree) {
    // The outer vector has its full size before any thread starts, so the references taken below
    // stay valid, and each thread appends only to its own inner vector. The results are read only
    // after all threads are joined.
    std::vector<std::vector<std::optional<Date>>> seen(4);
    std::vector<std::thread> threads;
    for (auto& results : seen) {
        threads.emplace_back([&results] {
            for (const SolarTerm term : SolarTerm::allCases()) results.push_back(term.instant(1987));
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& results : seen) {
        EXPECT_EQ(results, seen.front());
        EXPECT_EQ(results.size(), 24u);
    }
}

TEST(SolarTermDatesTests, EveryInstantIsWhatTheSearchFinds) {
    // The cache starts filled while building; each entry must be the search's own answer for its
    // term and year, to the last bit.
    for (auto year = SolarTerm::supportedYears.lowerBound; year <= SolarTerm::supportedYears.upperBound; ++year) {
        for (const SolarTerm term : SolarTerm::allCases()) {
            const std::optional<double> ut = solarTermSearch::instantUt(term.index(), static_cast<int>(year));
            // Stops at the first missing result, since the next line dereferences it.
            ASSERT_TRUE(ut) << term.rawValue() << " " << year;
            // ut counts days, so it is scaled to seconds and shifted to the 1970 epoch. The
            // comparison is exact: changing how instant does this conversion fails here even if
            // only the rounding differs.
            EXPECT_EQ(term.instant(year), Date::fromSecondsSince1970(*ut * 86400.0 + 946728000.0))
                << term.rawValue() << " " << year;
        }
    }
}

}  // namespace
}  // namespace kelvo
