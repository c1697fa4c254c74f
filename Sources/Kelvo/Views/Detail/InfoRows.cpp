/*
 * Turns a day, a moment and a time zone into the title and value pairs of the information card.
 * make() decides which rows exist and asks the progress helpers for the last one. Nothing is
 * stored between calls, so equal inputs can be compared by their results to see whether the card
 * must change.
 */
#include "Kelvo/Views/Detail/InfoRows.hpp"

#include <algorithm>
#include <cmath>

#include "Kelvo/Views/Detail/DetailTexts.hpp"

namespace kelvo {

// With a picked date and no next occurrence, the comparison with an empty optional is false, so no
// progress is shown.
bool InfoRows::showsProgress(const Event& day, Date now, const TimeZone& zone, std::optional<Date> selectedDate) {
    if (day.displayStyle() == DisplayStyle::text) return false;
    return !selectedDate || selectedDate == day.nextDate(now, zone);
}

// NaN is caught first because std::clamp would let it through to lround. 0.125 becomes 12.5 and
// then 13; 1.7 is held at 100.
int InfoRows::wholePercent(double fraction) {
    const double clamped = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    return static_cast<int>(std::lround(clamped * 100));
}

// Both a missing next date and a missing progress value end as 0.
int InfoRows::progressPercent(const Event& day, Date now, const TimeZone& zone) {
    const std::optional<Date> next = day.nextDate(now, zone);
    return wholePercent(next ? day.progress(*next, now, zone).value_or(0) : 0);
}

InfoRows InfoRows::make(const Event& day, Date now, const TimeZone& zone, std::optional<Date> selectedDate) {
    InfoRows result;
    // A picked date wins; the next occurrence is looked up only without one.
    const std::optional<Date> shown = selectedDate ? selectedDate : day.nextDate(now, zone);
    result.rows.push_back({QString::fromUtf8(DetailTexts::dateTitle),
                           shown ? QString::fromStdString(day.dateLabelOn(*shown, zone))
                                 : QString::fromUtf8(DetailTexts::noNextDate)});
    result.rows.push_back({QString::fromUtf8(DetailTexts::repeatTitle),
                           QString::fromStdString(day.recurrenceLabel(TimeZone::system()))});
    if (day.reminderEnabled()) {
        result.rows.push_back({QString::fromUtf8(DetailTexts::reminderTitle),
                               DetailTexts::reminder(day.reminderHour(), day.reminderMinute(), day.reminderAdvanceDays())});
    }
    if (showsProgress(day, now, zone, selectedDate)) {
        result.rows.push_back({QString::fromUtf8(DetailTexts::progressTitle),
                               DetailTexts::percent(progressPercent(day, now, zone))});
    }
    if (!day.note().empty()) result.note = QString::fromStdString(day.note());
    return result;
}

}  // namespace kelvo
