#pragma once

#include <cstdint>

#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Engine/LocalDayClock.hpp"
#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo {

// A schedule's occurrences counted on local day numbers: the day `DateEngine::nextOccurrence`
// finds from a base day, found by the repetition's rule without a calendar or the occurrence
// cache. It answers `unsure` wherever it would have to consult more than the month table and
// plain date arithmetic (lunar years outside the table); callers ask the date engine then.
class OccurrenceRule {
public:
    struct Answer {
        enum class Kind { day, noDay, unsure };
        Kind kind = Kind::unsure;
        std::int64_t day = 0;
    };

    // `targetDay` is the day number of the schedule's solar target, which must be present and
    // inside the supported range; the clock places solar terms in the zone.
    OccurrenceRule(Schedule schedule, std::int64_t targetDay, const LocalDayClock& clock);

    const Schedule& schedule() const { return schedule_; }

    // The first occurrence on or after `baseDay`; unsure for a schedule that does not repeat.
    Answer next(std::int64_t baseDay) const;

    // The day a lunar date is anchored on: the stored month and day in the lunar year holding
    // `targetDay`, as `DateEngine::gregorianDate` finds it; `asOccurrence` reads them as a yearly
    // lunar repetition does (the ordinary month for a leap month the year lacks, the month's last
    // day for a day it lacks). Unsure outside the month table.
    static Answer lunarAnchor(const LunarComponents& lunar, bool asOccurrence, std::int64_t targetDay);

private:
    Answer monthly(std::int64_t start) const;
    Answer yearly(std::int64_t start) const;
    Answer lunarYearly(std::int64_t baseDay) const;
    Answer yearlyWeekday(std::int64_t start) const;
    Answer solarTerm(std::int64_t start) const;

    Schedule schedule_;
    std::int64_t targetDay_;
    CivilDate target_;
    const LocalDayClock* clock_;
};

}  // namespace kelvo
