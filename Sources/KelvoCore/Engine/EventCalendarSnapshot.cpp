#include "KelvoCore/Engine/EventCalendarSnapshot.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include <unicode/coll.h>
#include <unicode/stringpiece.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

constexpr int maximumOccurrencesPerDay = 31;

// Names in the natural order a Chinese-speaking user expects: Chinese collation (pinyin), digit
// runs by their value, case told apart only between otherwise equal names. Set up once; comparing
// through a const collator is safe from any thread.
const icu::Collator& nameCollator() {
    static const std::unique_ptr<const icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("zh"), status));
        if (U_FAILURE(status) || !made) throw std::runtime_error("ICU could not create a collator");
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU could not set numeric collation");
        return std::unique_ptr<const icu::Collator>(std::move(made));
    }();
    return *collator;
}

int compareNames(const std::string& a, const std::string& b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        nameCollator().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return 0;
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

// The first instant of the local day; absent for a day the zone left out, whose start would be
// read as the next day's.
std::optional<Date> startOfExistingDay(const Calendar& calendar, const CivilDate& day) {
    const auto start = calendar.startOfDay(day);
    if (!start || calendar.civilDate(*start) != day) return std::nullopt;
    return start;
}

}  // namespace

EventCalendarSnapshot::EventCalendarSnapshot(const std::vector<EventReference>& events, const CalendarMonth& month,
                                             std::string_view search, Date now, const TimeZone& timeZone,
                                             const std::optional<UUID>& pinnedID) {
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const Date monthStart = month.start(timeZone);
    const Date monthEnd = month.end(timeZone);

    const std::string query = unicode::trimming(search, unicode::WhitespaceSet::whitespacesAndNewlines);
    const unicode::CaselessSearch caseless(query);

    for (const EventReference& day : EventIdentity::unique(events)) {
        if (day->isDeleted()) continue;
        if (!query.empty() && !caseless.isFoundIn(day->name()) && !caseless.isFoundIn(day->note())) continue;
        const auto anchor = day->dateAnchor(timeZone);
        if (!anchor) continue;
        const auto recurrence = Recurrence::decode(day->recurrenceRaw());
        const bool repeats = recurrence && *recurrence != Recurrence::none;

        Date cursor = std::max(calendar.startOfDay(*anchor), monthStart);
        for (int step = 0; step < maximumOccurrencesPerDay && cursor < monthEnd; ++step) {
            const auto next = day->nextDate(cursor, timeZone);
            if (!next || *next < cursor || *next < monthStart || *next >= monthEnd) break;
            occurrences_.push_back(EventOccurrence{day, *next});
            if (!repeats) break;
            const auto following = calendar.adding(CalendarUnit::day, 1, *next);
            if (!following || *following <= cursor) break;
            cursor = *following;
        }
    }

    std::stable_sort(occurrences_.begin(), occurrences_.end(),
                     [&pinnedID](const EventOccurrence& a, const EventOccurrence& b) {
                         if (a.date != b.date) return a.date < b.date;
                         const bool aPinned = pinnedID && a.event->id() == *pinnedID;
                         const bool bPinned = pinnedID && b.event->id() == *pinnedID;
                         if (aPinned != bPinned) return aPinned;
                         if (const int order = compareNames(a.event->name(), b.event->name())) return order < 0;
                         // Upper-case hexadecimal text orders as the bytes do.
                         return a.event->id() < b.event->id();
                     });

    // Monday-first weeks: the cells before the first of the month come from the month before.
    const int weekday = calendar.component(CalendarUnit::weekday, monthStart).value_or(2);
    const int leading = (weekday + 5) % 7;
    // Cells step through local calendar days and are told apart by them: a zone may begin a day at
    // 01:00, or leave one out, so that its start is the next day's.
    const CivilDate gridStart = addingDays(CivilDate{month.year(), month.month(), 1}, -leading);
    const int cellCount = 7 * ((leading + daysInMonth(month.year(), month.month()) + 6) / 7);
    const std::optional<CivilDate> today = calendar.civilDate(now);
    std::vector<std::optional<CivilDate>> occurrenceDays;
    occurrenceDays.reserve(occurrences_.size());
    for (const EventOccurrence& occurrence : occurrences_) occurrenceDays.push_back(calendar.civilDate(occurrence.date));

    days_.reserve(static_cast<std::size_t>(cellCount));
    std::size_t group = 0;
    for (int index = 0; index < cellCount; ++index) {
        const CivilDate day = addingDays(gridStart, index);
        EventCalendarDay cell;
        cell.localDate = day;
        cell.date = startOfExistingDay(calendar, day);
        cell.day = day.day;
        cell.isInMonth = day.year == month.year() && day.month == month.month();
        cell.isToday = today == day;
        // Occurrences are sorted by date, so their days ascend: skip those before the cell, take those on it.
        while (group < occurrences_.size() && occurrenceDays[group] < day) ++group;
        while (group < occurrences_.size() && occurrenceDays[group] == day) cell.occurrences.push_back(occurrences_[group++]);
        days_.push_back(std::move(cell));
    }
}

int EventCalendarSnapshot::eventCount() const {
    std::unordered_set<UUID> ids;
    for (const EventOccurrence& occurrence : occurrences_) ids.insert(occurrence.event->id());
    return static_cast<int>(ids.size());
}

int EventCalendarSnapshot::occupiedDayCount() const {
    std::unordered_set<double> dates;
    for (const EventOccurrence& occurrence : occurrences_) dates.insert(occurrence.date.timeIntervalSinceReferenceDate());
    return static_cast<int>(dates.size());
}

}  // namespace kelvo
