#pragma once

#include <optional>

#include "KelvoCore/Dates/LeapDayPolicy.hpp"
#include "KelvoCore/Dates/LunarComponents.hpp"
#include "KelvoCore/Dates/MonthlyPolicy.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// How a day repeats and what anchors its occurrences: everything an occurrence depends on besides
// the day it is counted from and the zone. Each kind reads its own anchors: the solar target the
// solar kinds (a weekday rule finds no date before it), the lunar month, day and leap flag (year
// 0) the lunar kind, the rule and the term theirs. A solar target outside the supported range
// leaves any kind without occurrences.
struct Schedule {
    // Built with designated initialisers naming only the anchors the kind reads.
    Recurrence recurrence = Recurrence::none;
    std::optional<Date> solarTarget = std::nullopt;
    std::optional<LunarComponents> lunar = std::nullopt;
    std::optional<YearlyWeekdayRule> weekdayRule = std::nullopt;
    std::optional<SolarTerm> solarTerm = std::nullopt;
    LeapDayPolicy leapDayPolicy = LeapDayPolicy::exactDate;
    MonthlyPolicy monthlyPolicy = MonthlyPolicy::fixedDay;

    bool operator==(const Schedule&) const = default;
};

}  // namespace kelvo
