#pragma once

#include <span>

namespace kelvo {

// One term of a coordinate's series: amplitude · cos(phase + frequency · t), t in Julian years.
struct SeriesTerm {
    double amplitude = 0;  // au
    double phase = 0;      // radians
    double frequency = 0;  // radians per Julian year
};

// ERFA's model of Earth's motion (the terms eraEpv00 sums), indexed [power of t][axis].
struct EarthSeriesTerms {
    std::span<const SeriesTerm> sunToEarth[3][3];
    std::span<const SeriesTerm> barycentreToSun[3][3];
    double toBcrs[3][3] = {};  // from the fit's ecliptic axes
};

const EarthSeriesTerms& earthSeriesTerms();

}  // namespace kelvo
