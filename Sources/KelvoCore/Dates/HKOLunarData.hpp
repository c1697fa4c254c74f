#pragma once

#include <array>

namespace kelvo::HKOLunarData {

// Every Chinese lunar month from the 11th month of lunar 1900 to the last month of lunar 2100,
// as the Hong Kong Observatory's conversion tables give them: triples of the first day
// (yyyymmdd), the lunar year (the Gregorian year its first month begins in) and the month
// number (−m for the leap month after month m).
extern const std::array<int, 7425> months;

}  // namespace kelvo::HKOLunarData
