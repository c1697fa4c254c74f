#pragma once

#include <cstdint>
#include <string>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The countdown from one day to another in days, weeks, months or years. Stateless; months and
// years are the calendar's component differences between the two day starts in the zone.
class CountdownEngine {
public:
    CountdownEngine() = delete;

    // `from` is the reference instant (usually now), `to` the target; only their days count.
    static CountdownResult compute(Date from, Date to, DisplayUnit unit, const TimeZone& timeZone);
    // The same between two local days given as day numbers (days since 1970-01-01 in the zone).
    static CountdownResult compute(std::int64_t fromDay, std::int64_t toDay, DisplayUnit unit);
    static std::string sentence(Date from, Date to, DisplayUnit unit, const TimeZone& timeZone);
};

}  // namespace kelvo
