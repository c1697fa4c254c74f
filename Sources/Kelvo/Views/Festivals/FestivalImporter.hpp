#pragma once

#include <optional>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Editing/Festival.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Turns rows of the festival library into new days, and tells whether a kept day already holds a
// row's date rule. Names play no part in either. Never touches the store.
class FestivalImporter {
public:
    FestivalImporter() = delete;

    // The day holds the festival's rule: not trashed, the same calendar kind, and the same weekday
    // rule, lunar month and day (leap flag aside) or Gregorian month and day of a yearly day, read
    // as the day's own calendar date in `zone`.
    static bool matches(const Event& event, const Festival& festival, const TimeZone& zone = AppTimeZone::current());

    // A new day repeating on the festival's rule, dated on its first occurrence from `now`'s day on
    // in `zone`; none for a rule that cannot be dated.
    static std::optional<Event> event(const Festival& festival, Date now, const TimeZone& zone = AppTimeZone::current());
    // The same for a day repeating on the solar term.
    static std::optional<Event> event(SolarTerm term, Date now, const TimeZone& zone = AppTimeZone::current());

    // The Gregorian month and day as a yearly target: in `year`, or for 29 February in the first
    // leap year from `year` on; none for a month or day the calendar does not have.
    static std::optional<Date> gregorianSeed(std::int64_t year, std::int64_t month, std::int64_t day,
                                             const TimeZone& zone);
    // The next occurrence of the term from `now`'s day on, as the library's term rows show it.
    static std::optional<Date> nextTermDate(SolarTerm term, Date now, const TimeZone& zone);
};

}  // namespace kelvo
