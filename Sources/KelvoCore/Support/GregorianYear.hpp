#pragma once

#include <cstdint>

namespace kelvo {

// The proleptic Gregorian rule, for years of the common era and before alike.
constexpr bool isLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace kelvo
