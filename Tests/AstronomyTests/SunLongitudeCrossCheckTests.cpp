/*
 * Compares the solar longitude search with a fixture of reference instants for 24 terms a year
 * from 1900 to 2100, and then checks that the sun really stands at the target when the search says
 * so. Both tests go through `search`, which turns a term's index and a year into a longitude and a
 * start date. The first also prints and records how the differences are distributed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Astronomy/Astronomy.hpp"

namespace kelvo {
namespace {

// The position in this table is the term's number, from which the longitude and the start date are
// computed, so the order must not change.
constexpr std::array<const char*, 24> terms = {
    "xiaohan", "dahan",   "lichun",   "yushui", "jingzhe", "chunfen", "qingming", "guyu",
    "lixia",   "xiaoman", "mangzhong", "xiazhi", "xiaoshu", "dashu",   "liqiu",    "chushu",
    "bailu",   "qiufen",  "hanlu",    "shuangjiang", "lidong", "xiaoxue", "daxue", "dongzhi",
};

struct ReferenceInstant {
    int term = 0;
    int year = 0;
    double ut = 0;
};

// The instants the Astronomy Engine's JavaScript edition finds (tools/calendar/solar-term-instants.js).
std::vector<ReferenceInstant> readFixture() {
    std::ifstream file(KELVO_SOURCE_DIR "/Tests/AstronomyTests/Fixtures/solar-term-instants.csv");
    std::vector<ReferenceInstant> instants;
    std::string line;
    std::getline(file, line);  // header
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string term, year, ut;
        std::getline(fields, term, ',');
        std::getline(fields, year, ',');
        std::getline(fields, ut);
        const auto found = std::find(terms.begin(), terms.end(), term);
        // The end iterator would otherwise become index 24, one past the table.
        if (found == terms.end()) throw std::runtime_error("unknown term in fixture: " + line);
        instants.push_back({static_cast<int>(found - terms.begin()), std::stoi(year), std::stod(ut)});
    }
    return instants;
}

// Terms are 15° apart from 285°: term 0 gives 285, term 5 gives 360 and wraps to 0, term 23 gives
// 630 and wraps to 270.
double longitudeOf(int term) {
    return std::fmod(term * 15.0 + 285.0, 360.0);
}

// Two terms share a month, the even one sought from the 1st and the odd one from the 15th. Term 23
// starts at 23 / 2 + 1 = 12, on 15 December. The term must fall within the ten days that follow.
astro_search_result_t search(int term, int year) {
    const astro_time_t start = Astronomy_MakeTime(year, term / 2 + 1, term % 2 == 0 ? 1 : 15, 0, 0, 0.0);
    return Astronomy_SearchSunLongitude(longitudeOf(term), start, 10.0);
}

// The calendar day (days since 1970) of a UT, in a zone the given hours east of UTC.
long long dayNumber(double ut, int hoursEast) {
    // 946728000 is the number of seconds from 1970 to noon on 1 January 2000. A UT of 0.2 is day
    // 10957 in UTC but day 10958 eight hours east. floor keeps days before 1970 rounding
    // downwards, where a plain cast would round towards zero.
    return static_cast<long long>(std::floor((ut * 86400.0 + 946728000.0 + hoursEast * 3600.0) / 86400.0));
}

TEST(SunLongitudeCrossCheckTests, EveryTermOfEveryYearAgreesWithTheEngine) {
    const std::vector<ReferenceInstant> reference = readFixture();
    // A fixture that cannot be opened reads as empty and stops the test here.
    ASSERT_EQ(reference.size(), 24u * 201u);
    std::set<std::pair<int, int>> seen;
    for (const auto& instant : reference) seen.insert({instant.term, instant.year});
    ASSERT_EQ(seen.size(), reference.size());
    // Pairs sort by term first, so these are the earliest year of term 0 and the latest year of
    // term 23.
    ASSERT_EQ(seen.begin()->second, 1900);
    ASSERT_EQ(seen.rbegin()->second, 2100);

    std::vector<double> differences;
    for (const auto& instant : reference) {
        SCOPED_TRACE(std::string(terms[instant.term]) + " " + std::to_string(instant.year));
        const astro_search_result_t ours = search(instant.term, instant.year);
        ASSERT_EQ(ours.status, ASTRO_SUCCESS);
        const double seconds = (ours.time.ut - instant.ut) * 86400.0;
        EXPECT_LE(std::fabs(seconds), 60.0);
        // A few seconds' difference can still cross midnight and move a term to another date, so
        // the day is checked in UTC and at UTC+8.
        EXPECT_EQ(dayNumber(ours.time.ut, 0), dayNumber(instant.ut, 0));
        EXPECT_EQ(dayNumber(ours.time.ut, 8), dayNumber(instant.ut, 8));
        differences.push_back(seconds);
    }

    // The distribution, for the record: ours minus the engine's, in seconds.
    std::vector<double> magnitudes;
    for (double difference : differences) magnitudes.push_back(std::fabs(difference));
    std::sort(magnitudes.begin(), magnitudes.end());
    // Needs sorted magnitudes; the index is truncated, so the median of 4824 values is element
    // 2411.
    const auto percentile = [&](double p) { return magnitudes[static_cast<size_t>(p * (magnitudes.size() - 1))]; };
    double sum = 0;
    for (double difference : differences) sum += difference;
    // Chosen by magnitude but reported with its sign. Its position also indexes `reference`, since
    // each instant adds exactly one difference in the same order.
    const auto worst = std::max_element(differences.begin(), differences.end(),
                                        [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    const ReferenceInstant& worstInstant = reference[static_cast<size_t>(worst - differences.begin())];
    std::ostringstream summary;
    summary.precision(3);
    summary << std::fixed << "ours - engine over " << differences.size() << " instants: mean "
            << sum / differences.size() << " s; |difference| median " << percentile(0.5) << " s, 90% "
            << percentile(0.9) << " s, 99% " << percentile(0.99) << " s, max " << *worst << " s ("
            << terms[worstInstant.term] << " " << worstInstant.year << ")";
    std::cout << summary.str() << '\n';
    RecordProperty("distribution", summary.str());
}

TEST(SunLongitudeCrossCheckTests, SearchConvergesOnTheTargetLongitude) {
    // Within 0.01 s of the event the sun is within 0.01 s × 1.02°/day of its target.
    const double tolerance = 0.01 / 86400.0 * 1.02;
    for (int year : {1900, 1979, 2021, 2024, 2100}) {
        for (int term = 0; term < 24; ++term) {
            SCOPED_TRACE(std::string(terms[term]) + " " + std::to_string(year));
            const astro_search_result_t found = search(term, year);
            ASSERT_EQ(found.status, ASTRO_SUCCESS);
            // Wraps the difference into -180 to 180, so that 359.9999° against a target of 0°
            // counts as -0.0001° and not as almost a full turn.
            double off = std::fmod(Astronomy_SunPosition(found.time).elon - longitudeOf(term) + 540.0, 360.0) - 180.0;
            EXPECT_LT(std::fabs(off), tolerance);
        }
    }
}

}  // namespace
}  // namespace kelvo
