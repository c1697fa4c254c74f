/*
 * Translates stored repetition strings into a repetition kind and supplies what each kind shows
 * and permits in the editor. decode tries the two forms with free parameters first, then hands the
 * rest to decodeWithoutParameter, which compares whole strings. Only the kind comes back; a
 * parameter has to be read from the same string by its own type.
 */
#include "KelvoCore/Dates/Recurrence.hpp"

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"
#include "KelvoCore/Dates/LeapDayPolicy.hpp"
#include "KelvoCore/Dates/MonthlyPolicy.hpp"

namespace kelvo {

std::optional<Recurrence> Recurrence::decode(std::string_view raw) {
    if (YearlyWeekdayRule::fromRawValue(raw)) return yearlyWeekday;
    if (SolarTerm::fromRecurrenceRaw(raw)) return solarTerm;
    return decodeWithoutParameter(raw);
}

std::optional<Recurrence> Recurrence::decodeWithoutParameter(std::string_view raw) {
    if (raw == LeapDayPolicy(LeapDayPolicy::februaryEnd).recurrenceRaw()) return yearly;
    for (const MonthlyPolicy policy : MonthlyPolicy::allCases()) {
        if (raw == policy.recurrenceRaw()) return monthly;
    }
    // Bare names such as "weekly" match here; "yearlyWeekday:13:1:1" fails the rule parser and
    // matches no name, so it gives nothing.
    return fromRawValue(raw);
}

std::string_view Recurrence::displayName() const {
    static constexpr std::array<std::string_view, 7> names{"一次性", "每周", "每月", "每年",
                                                           "每年农历", "每年按星期", "每年按节气"};
    // Indexed by case order, so the names must follow the order of Case.
    return names[static_cast<std::size_t>(index())];
}

std::vector<Recurrence> Recurrence::editorOptions(CalendarKind calendarKind) {
    if (calendarKind == CalendarKind::lunar) return {none, lunarYearly};
    return {none, weekly, monthly, yearly, yearlyWeekday};
}

std::vector<DisplayUnit> Recurrence::availableDisplayUnits() const {
    switch (*this) {
        case none: return {DisplayUnit::day, DisplayUnit::week, DisplayUnit::month, DisplayUnit::year};
        case weekly: return {DisplayUnit::day};
        case monthly: return {DisplayUnit::day, DisplayUnit::week};
        case yearly:
        case lunarYearly:
        case yearlyWeekday:
        case solarTerm: return {DisplayUnit::day, DisplayUnit::week, DisplayUnit::month};
    }
    return {DisplayUnit::day};
}

}  // namespace kelvo
