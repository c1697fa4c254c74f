#pragma once

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Calendar arithmetic shared by the whole program. Every operation takes its zone explicitly.
class DateEngine {
public:
    DateEngine() = delete;

    // Cached per zone; each call hands out its own copy, so callers on any thread may use it freely.
    static Calendar gregorianCalendar(const TimeZone& timeZone);
    static Calendar chineseCalendar(const TimeZone& timeZone);
};

}  // namespace kelvo
