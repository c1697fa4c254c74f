/*
 * Sorts the kept days once into sets keyed by date rule, then answers whether a festival or solar
 * term is among them by set lookup. Deleted days are left out. The index is a snapshot: it has to
 * be built again when the days or the zone change.
 */
#include "Kelvo/Views/Festivals/FestivalAddedIndex.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {

FestivalAddedIndex::FestivalAddedIndex(const std::vector<EventReference>& days, const TimeZone& zone) {
    const Calendar& calendar = DateEngine::gregorianCalendar(zone);
    for (const EventReference& reference : days) {
        const Event& day = *reference;
        if (day.isDeleted()) continue;
        if (const auto term = day.solarTerm()) terms_.insert(*term);
        const bool isLunar = day.calendarKind() == CalendarKind::lunar;
        // This stands apart from the recurrence test below, so a day enters by its weekday rule
        // whatever its recurrence is.
        if (const auto rule = day.weekdayRule()) {
            weekdayRules_.insert({isLunar, rule->month, rule->ordinal, rule->weekday});
        }
        const Recurrence recurrence = day.recurrence();
        // The leap flag is not part of the key, so a day in a leap month counts under the plain
        // month number.
        if (isLunar && recurrence == Recurrence::lunarYearly && day.lunarMonth() && day.lunarDay()) {
            lunar_.insert({*day.lunarMonth(), *day.lunarDay()});
        } else if (day.calendarKind() == CalendarKind::solar && recurrence == Recurrence::yearly) {
            const DateComponents parts = calendar.components(day.calendarDate(day.targetDate(), zone));
            if (parts.month && parts.day) yearly_.insert({*parts.month, *parts.day});
        }
    }
}

bool FestivalAddedIndex::holds(const Festival& festival) const {
    // A weekday rule decides alone; the festival's own month and day are then not looked at.
    if (const auto& rule = festival.weekdayRule) {
        return weekdayRules_.contains({festival.isLunar(), rule->month, rule->ordinal, rule->weekday});
    }
    if (festival.isLunar()) return lunar_.contains({festival.month, festival.day});
    return yearly_.contains({festival.month, festival.day});
}

bool FestivalAddedIndex::holds(SolarTerm term) const { return terms_.contains(term); }

}  // namespace kelvo
