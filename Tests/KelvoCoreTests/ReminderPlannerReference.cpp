/*
 * Works out reminder plans by walking from one occurrence to the next, as a yardstick for the real
 * planner. referenceReminderPlans asks the event for its next date, steps back by the advance
 * days, lets reminderDate find the instant of the wall time on that day, and keeps the result if
 * it is still to come. Clock changes are read directly from ICU, so that a skipped time fires at
 * the jump.
 */
#include "ReminderPlannerReference.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Model/ReminderBounds.hpp"

namespace kelvo::testing {
namespace {

// ICU counts in milliseconds, the rest of this code in seconds. The false asks for a transition
// strictly later than the given moment.
std::optional<double> nextTransition(const icu::BasicTimeZone& zone, double after) {
    icu::TimeZoneTransition transition;
    if (!zone.getNextTransition(after * 1000.0, false, transition)) return std::nullopt;
    return transition.getTime() / 1000.0;
}

std::optional<Date> reminderDate(Date day, int hour, int minute, const Calendar& calendar) {
    if (!day.isFinite()) return std::nullopt;
    const Date dayStart = calendar.startOfDay(day);
    const auto nextDay = calendar.adding(CalendarUnit::day, 1, dayStart);
    if (!nextDay) return std::nullopt;
    const Date dayEnd = calendar.startOfDay(*nextDay);
    const DateComponents fields = calendar.components(day);
    const auto julianDay = calendar.dayNumber(day);
    if (!fields.year || !fields.month || !fields.day || !julianDay) return std::nullopt;
    // The wanted clock reading, counted in seconds as if the local clock showed UTC. A transition
    // plus the offset before or after it is on the same scale, so the two can be compared.
    const double wall =
        static_cast<double>(*julianDay - julianDayOf1970) * 86400.0 + hour * 3600.0 + minute * 60.0;

    const TimeZone& zone = calendar.timeZone();
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone.icuZone())) {
        const double end = dayEnd.timeIntervalSince1970();
        // Starts a second early because the search excludes its own starting point, and a jump may
        // open the day. A jump exactly at the day's end counts too: it can swallow the last
        // minutes of this day.
        for (auto transition = nextTransition(*basic, dayStart.timeIntervalSince1970() - 1);
             transition && *transition <= end; transition = nextTransition(*basic, *transition + 1)) {
            const Date instant = Date::fromSecondsSince1970(*transition);
            const int before = zone.secondsFromGMT(instant.addingTimeInterval(-1));
            const int after = zone.secondsFromGMT(instant);
            // The skipped readings run from the old offset's up to, but not including, the new
            // one's. In New York on 10 March 2024 the jump is at 07:00 UTC with offsets of -5 and
            // -4 hours, so 02:00 to 02:59 return that instant. Backward changes fail the first
            // test.
            if (before < after && *transition + before <= wall && wall < *transition + after) return instant;
        }
    }
    DateComponents wanted;
    // Without the era, a day in 1 BC would be read as one in year 1 of the common era.
    wanted.era = fields.era;
    wanted.year = fields.year;
    wanted.month = fields.month;
    wanted.day = fields.day;
    wanted.hour = hour;
    wanted.minute = minute;
    wanted.second = 0;
    const auto fireDate = calendar.date(wanted);
    if (!fireDate || *fireDate < dayStart || *fireDate >= dayEnd) return std::nullopt;
    return fireDate;
}

std::string body(int days) {
    CountdownResult result;
    result.isPast = days < 0;
    result.text = std::to_string(std::abs(days));
    result.unitText = "天";
    result.signedDays = days;
    return result.sentence();
}

}  // namespace

std::vector<ReminderPlan> referenceReminderPlans(const Event& event, Date now, const TimeZone& timeZone, int limit) {
    const std::int64_t hour = event.reminderHour();
    const std::int64_t minute = event.reminderMinute();
    const std::int64_t advance = event.reminderAdvanceDays();
    if (!event.reminderEnabled() || !ReminderBounds::contains(hour, minute, advance) || limit < 1) return {};
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const auto recurrence = Recurrence::decode(event.recurrenceRaw());
    const bool repeats = recurrence && *recurrence != Recurrence::none;

    std::vector<ReminderPlan> result;
    Date cursor = now;
    // The walk ends after 60 rounds more than the limit, so passed reminders do not use up the
    // list. A weekly day reminded 365 days ahead skips about 52 occurrences before its first plan.
    for (int step = -60;;) {
        const auto occurrence = event.nextDate(cursor, timeZone);
        if (!occurrence) break;
        const auto reminderDay = calendar.adding(CalendarUnit::day, -static_cast<int>(advance), *occurrence);
        if (!reminderDay) break;
        const auto fireDate = reminderDate(*reminderDay, static_cast<int>(hour), static_cast<int>(minute), calendar);
        if (fireDate && *fireDate > now) {
            const int days = DateEngine::daysBetween(*fireDate, *occurrence, timeZone);
            result.push_back(ReminderPlan{event.id(), *occurrence, *fireDate, event.name(), body(days)});
            if (static_cast<int>(result.size()) == limit) break;
        }
        if (!repeats) break;
        // Continues from the day after the occurrence, so that the same one is not found again.
        // The check that the cursor moves forward keeps the loop from circling.
        const auto following = calendar.adding(CalendarUnit::day, 1, *occurrence);
        if (!following || *following <= cursor) break;
        cursor = *following;
        if (++step == limit) break;
    }
    return result;
}

}  // namespace kelvo::testing
