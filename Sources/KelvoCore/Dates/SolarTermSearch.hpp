#pragma once

#include <cmath>
#include <optional>

#include "Astronomy/Astronomy.hpp"

// How a solar term's instant is found, shared by SolarTerm and the build step that fills its
// cache ahead of time, so both give the same instants.
namespace kelvo::solarTermSearch {

// Degrees, from the term's index in case order (xiaohan first).
inline double longitude(int index) {
    return static_cast<double>((index * 15 + 285) % 360);
}

// UT in days since 2000-01-01 12:00 UTC. The search starts at midnight UTC on the 1st or the 15th
// of the term's month, a few days before the earliest the term falls on.
inline std::optional<double> instantUt(int index, int year) {
    const astro_time_t start = Astronomy_MakeTime(year, index / 2 + 1, index % 2 == 0 ? 1 : 15, 0, 0, 0.0);
    const astro_search_result_t found = Astronomy_SearchSunLongitude(longitude(index), start, 10.0);
    if (found.status != ASTRO_SUCCESS || !std::isfinite(found.time.ut)) return std::nullopt;
    return found.time.ut;
}

}  // namespace kelvo::solarTermSearch
