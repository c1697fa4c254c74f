/*
 * Compares festivals with kept days and builds new, unsaved days from festivals and solar terms.
 * Building follows one path for each kind of rule: check the numbers, ask DateEngine for the next
 * occurrence, then fill in a day through newDay. A step that yields no date ends the path with an
 * empty result instead of an error. The caller's moment and zone are passed all the way through,
 * so a result rests on them and not on a zone looked up midway.
 */
#include "Kelvo/Views/Festivals/FestivalImporter.hpp"

#include "Kelvo/Views/Festivals/FestivalTexts.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/GregorianYear.hpp"

namespace kelvo {
namespace {

// The month must be 1 to 12, since it indexes the table directly; gregorianSeed checks that first.
// February gives 29 for 2024 and 28 for 2025.
int monthLength(std::int64_t year, std::int64_t month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year)) return 29;
    return lengths[month - 1];
}

// Holds the defaults shared by every imported day, such as the reminder being off with 9:00 filled
// in. It takes no weekday rule or solar term: callers with one pass Recurrence::none and set the
// rule on the returned day.
Event newDay(std::string name, CalendarKind kind, Date target, std::optional<std::int64_t> lunarMonth,
             std::optional<std::int64_t> lunarDay, std::optional<bool> isLeapMonth, Recurrence recurrence,
             std::string note, const TimeZone& zone) {
    return Event({
        .id = UUID::random(),
        .name = std::move(name),
        .calendarKind = kind,
        .targetDate = target,
        .lunarMonth = lunarMonth,
        .lunarDay = lunarDay,
        .isLeapMonth = isLeapMonth,
        .recurrence = recurrence,
        .startDate = std::nullopt,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = std::move(note),
        .iconFile = std::nullopt,
        // The tile chooses from the name.
        .presetIcon = std::nullopt,
        .dateTimeZoneID = zone.identifier(),
        .displayUnit = DisplayUnit::day,
        .displayStyle = DisplayStyle::text,
        .createdAt = Clock::now(),
        .deletedAt = std::nullopt,
    });
}

}  // namespace

// FestivalAddedIndex::holds answers the same question from its sets, so a change to the comparison
// here has to be made there too.
bool FestivalImporter::matches(const Event& event, const Festival& festival, const TimeZone& zone) {
    if (event.isDeleted()) return false;
    const CalendarKind wanted = festival.isLunar() ? CalendarKind::lunar : CalendarKind::solar;
    if (event.calendarKind() != wanted) return false;
    if (festival.weekdayRule) {
        const auto rule = event.weekdayRule();
        return rule && *rule == *festival.weekdayRule;
    }
    if (festival.isLunar()) {
        // The day's lunar month and day are optional; an empty one equals no number, so such a day
        // does not match.
        return event.recurrence() == Recurrence::lunarYearly && event.lunarMonth() == festival.month &&
               event.lunarDay() == festival.day;
    }
    if (event.recurrence() != Recurrence::yearly) return false;
    const Calendar& calendar = DateEngine::gregorianCalendar(zone);
    const DateComponents parts = calendar.components(event.calendarDate(event.targetDate(), zone));
    return parts.month == festival.month && parts.day == festival.day;
}

std::optional<Date> FestivalImporter::gregorianSeed(std::int64_t year, std::int64_t month, std::int64_t day,
                                                    const TimeZone& zone) {
    // These checks come before monthLength, which would read outside its table for month 0 or 13.
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    // For 29 February, 2025 moves on to 2028. Without this step the length check below would
    // refuse the date in every common year.
    if (month == 2 && day == 29) {
        while (!isLeapYear(year)) ++year;
    }
    if (day > monthLength(year, month)) return std::nullopt;
    DateComponents parts;
    parts.year = static_cast<int>(year);
    parts.month = static_cast<int>(month);
    parts.day = static_cast<int>(day);
    return DateEngine::gregorianCalendar(zone).date(parts);
}

std::optional<Date> FestivalImporter::nextTermDate(SolarTerm term, Date now, const TimeZone& zone) {
    return DateEngine::nextOccurrence(Schedule{.recurrence = Recurrence::solarTerm, .solarTerm = term}, now, zone);
}

std::optional<Event> FestivalImporter::event(const Festival& festival, Date now, const TimeZone& zone) {
    const std::string note = festival.note.value_or(std::string());
    if (const auto& rule = festival.weekdayRule) {
        // Weekday rules are made into solar days only, so a lunar festival carrying one gives no
        // day.
        if (festival.isLunar()) return std::nullopt;
        if (rule->month < 1 || rule->month > 12) return std::nullopt;
        // Ordinal -1 stands for the last such weekday and 1 to 5 count from the start; 0 and 6 are
        // refused.
        if (rule->ordinal != -1 && (rule->ordinal < 1 || rule->ordinal > 5)) return std::nullopt;
        if (rule->weekday < 1 || rule->weekday > 7) return std::nullopt;
        const auto target =
            DateEngine::nextOccurrence(Schedule{.recurrence = Recurrence::yearlyWeekday, .weekdayRule = *rule}, now, zone);
        if (!target) return std::nullopt;
        Event day = newDay(festival.name, CalendarKind::solar, *target, std::nullopt, std::nullopt, std::nullopt,
                           Recurrence::none, note, zone);
        // newDay was given no recurrence, so this rule is what the day repeats on and what matches
        // later compares.
        day.setWeekdayRule(*rule);
        return day;
    }
    if (festival.isLunar()) {
        // Narrowed only once in range: a huge number could otherwise wrap into a valid month.
        if (festival.month < 1 || festival.month > 12 || festival.day < 1 || festival.day > 30) return std::nullopt;
        const LunarComponents lunar(0, static_cast<int>(festival.month), static_cast<int>(festival.day), false);
        const auto target =
            DateEngine::nextOccurrence(Schedule{.recurrence = Recurrence::lunarYearly, .lunar = lunar}, now, zone);
        if (!target) return std::nullopt;
        // The lunar month and day are stored beside the target because matches and the added index
        // compare those numbers, not the date.
        return newDay(festival.name, CalendarKind::lunar, *target, festival.month, festival.day, false,
                      Recurrence::lunarYearly, note, zone);
    }
    // The seed lies in the current year of the zone and may already be past. In June 2025 a 1 May
    // festival is seeded at 1 May 2025, and nextOccurrence moves the target on to 1 May 2026.
    const auto year = DateEngine::gregorianCalendar(zone).component(CalendarUnit::year, now);
    if (!year) return std::nullopt;
    const auto seed = gregorianSeed(*year, festival.month, festival.day, zone);
    if (!seed) return std::nullopt;
    const auto target =
        DateEngine::nextOccurrence(Schedule{.recurrence = Recurrence::yearly, .solarTarget = *seed}, now, zone);
    if (!target) return std::nullopt;
    return newDay(festival.name, CalendarKind::solar, *target, std::nullopt, std::nullopt, std::nullopt,
                  Recurrence::yearly, note, zone);
}

// The date comes from nextTermDate, the same call that dates the library's term rows, so the new
// day and its row agree for the same moment and zone.
std::optional<Event> FestivalImporter::event(SolarTerm term, Date now, const TimeZone& zone) {
    const auto target = nextTermDate(term, now, zone);
    if (!target) return std::nullopt;
    Event day = newDay(std::string(term.name()), CalendarKind::solar, *target, std::nullopt, std::nullopt, std::nullopt,
                       Recurrence::none, FestivalTexts::termNote(term), zone);
    day.setSolarTerm(term);
    return day;
}

}  // namespace kelvo
