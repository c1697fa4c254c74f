#pragma once

#include <array>

namespace kelvo {

// Every solar-term instant of the supported years as the search finds it, computed while
// building (SolarTermTableGenerator): UT days since 2000-01-01 12:00 UTC, by year − 1900 and term index.
extern const std::array<std::array<double, 24>, 201> solarTermTable;

}  // namespace kelvo
