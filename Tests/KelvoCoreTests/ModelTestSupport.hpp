#pragma once

#include <cstdint>
#include <ostream>

#include "KelvoCore/Model/StringEnumeration.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// Failure messages show the raw value instead of the bytes of the object.
template <StringEnumerationType T>
void PrintTo(const T& value, std::ostream* stream) {
    *stream << value.rawValue();
}

namespace testing {

// Midnight UTC of a proleptic Gregorian day, by plain arithmetic so that expectations do not
// come from the calendar under test.
inline Date utcMidnight(std::int64_t year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return Date::fromSecondsSince1970(static_cast<double>(days) * 86400.0);
}

}  // namespace testing
}  // namespace kelvo
