#pragma once

#include <cstdint>
#include <optional>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Engine/LocalDayClock.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The countdowns of many days as of one instant in one zone, each what `Event::countdown` gives:
// today's day number is found once, each day's schedule read once and its next occurrence
// stepped by rule on day numbers, and the count is their difference. Where the rule is unsure,
// or the zone leaves out or repeats a whole day near the days involved, the day's own countdown
// answers instead.
class ListCountdowns {
public:
    ListCountdowns(Date now, const TimeZone& timeZone);

    std::optional<CountdownResult> countdown(const Event& event) const;

private:
    // The day number of the next occurrence; absent for none; unsure asks the day itself.
    struct NextDay {
        bool isUnsure = false;
        std::optional<std::int64_t> day;
    };
    NextDay nextDay(const Event& event) const;
    // The day's schedule and the day number of its solar target; absent for none; unsure asks the
    // day itself.
    struct Anchored {
        bool isUnsure = false;
        std::optional<Schedule> schedule;
        std::int64_t targetDay = 0;
    };
    Anchored anchored(const Event& event) const;
    // The anchor on day numbers, for a target read in the list's zone.
    Anchored anchoredByDay(const Event& event, const Schedule& rule, const std::optional<LunarComponents>& lunar) const;

    Date now_;
    LocalDayClock clock_;
    EventDateRange::Span range_{};
    std::int64_t today_ = 0;
    // Day numbers answer only for a finite now inside the supported range.
    bool byRule_ = false;
    // Whether the zone ever jumps by a whole day, so that each day's span has to be checked.
    bool zoneJumpsDays_ = true;
};

}  // namespace kelvo
