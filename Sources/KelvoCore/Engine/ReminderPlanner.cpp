#include "KelvoCore/Engine/ReminderPlanner.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Model/ReminderBounds.hpp"

namespace kelvo {
namespace {

// Occurrences whose reminders are already past that the walk may pass over.
constexpr int passedOccurrenceAllowance = 60;

std::string reminderBody(int days) {
    CountdownResult result;
    result.isPast = days < 0;
    result.text = std::to_string(std::abs(days));
    result.unitText = "天";
    result.signedDays = days;
    return result.sentence();
}

// The zone's next transition strictly after `after`, in seconds since 1970.
std::optional<double> nextTransition(const icu::BasicTimeZone& zone, double after) {
    icu::TimeZoneTransition transition;
    if (!zone.getNextTransition(after * 1000.0, false, transition)) return std::nullopt;
    return transition.getTime() / 1000.0;
}

}  // namespace

std::vector<ReminderPlan> ReminderPlanner::plans(const Event& event, Date now, const TimeZone& timeZone, int limit) {
    const std::int64_t hour = event.reminderHour();
    const std::int64_t minute = event.reminderMinute();
    const std::int64_t advance = event.reminderAdvanceDays();
    if (!event.reminderEnabled() || !ReminderBounds::contains(hour, minute, advance) || limit < 1) {
        return {};
    }

    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const auto recurrence = Recurrence::decode(event.recurrenceRaw());
    const bool repeats = recurrence && *recurrence != Recurrence::none;

    std::vector<ReminderPlan> result;
    result.reserve(static_cast<std::size_t>(repeats ? std::min(limit, 64) : 1));
    Date cursor = now;
    int step = -passedOccurrenceAllowance;
    while (true) {
        const auto occurrence = event.nextDate(cursor, timeZone);
        if (!occurrence) break;
        const auto reminderDay = calendar.adding(CalendarUnit::day, -static_cast<int>(advance), *occurrence);
        if (!reminderDay) break;
        const auto fireDate = reminderDate(*reminderDay, static_cast<int>(hour), static_cast<int>(minute), calendar);

        // An occurrence without a fire time loses only its own reminder, not the later ones.
        if (fireDate && *fireDate > now) {
            const int days = DateEngine::daysBetween(*fireDate, *occurrence, timeZone);
            result.push_back(ReminderPlan{event.id(), *occurrence, *fireDate, event.name(), reminderBody(days)});
            if (static_cast<int>(result.size()) == limit) break;
        }

        if (!repeats) break;
        const auto following = calendar.adding(CalendarUnit::day, 1, *occurrence);
        if (!following || *following <= cursor) break;
        cursor = *following;
        if (++step == limit) break;
    }
    return result;
}

std::vector<ReminderPlan> ReminderPlanner::budgeted(const std::vector<std::vector<ReminderPlan>>& plans, int capacity) {
    if (capacity < 1) return {};
    std::vector<const ReminderPlan*> firsts;
    std::vector<const ReminderPlan*> rest;
    firsts.reserve(plans.size());
    for (const auto& list : plans) {
        if (list.empty()) continue;
        firsts.push_back(&list.front());
        for (auto plan = list.begin() + 1; plan != list.end(); ++plan) rest.push_back(&*plan);
    }
    const auto byFireDate = [](const ReminderPlan* a, const ReminderPlan* b) { return a->fireDate < b->fireDate; };
    std::stable_sort(firsts.begin(), firsts.end(), byFireDate);

    const auto wanted = static_cast<std::size_t>(capacity);
    std::vector<ReminderPlan> result;
    result.reserve(std::min(wanted, firsts.size() + rest.size()));
    for (const ReminderPlan* plan : firsts) {
        if (result.size() == wanted) return result;
        result.push_back(*plan);
    }
    // Only as many of the rest as still fit need their order settled.
    const std::size_t fromRest = std::min(wanted - result.size(), rest.size());
    std::stable_sort(rest.begin(), rest.end(), byFireDate);
    for (std::size_t index = 0; index < fromRest; ++index) result.push_back(*rest[index]);
    return result;
}

std::optional<Date> ReminderPlanner::reminderDate(Date day, int hour, int minute, const Calendar& calendar) {
    if (!day.isFinite()) return std::nullopt;
    const Date dayStart = calendar.startOfDay(day);
    const auto nextDay = calendar.adding(CalendarUnit::day, 1, dayStart);
    if (!nextDay) return std::nullopt;
    const Date dayEnd = calendar.startOfDay(*nextDay);

    const DateComponents fields = calendar.components(day);
    const auto julianDay = calendar.dayNumber(day);
    if (!fields.year || !fields.month || !fields.day || !julianDay) return std::nullopt;
    // The requested wall time written as if it were UTC.
    const double wall =
        static_cast<double>(*julianDay - julianDayOf1970) * 86400.0 + hour * 3600.0 + minute * 60.0;

    // A requested time inside a forward jump of the clocks fires at the jump. A jump that ends the
    // day lies at the next day's start and still takes the day's last wall times.
    const TimeZone& zone = calendar.timeZone();
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone.icuZone())) {
        const double end = dayEnd.timeIntervalSince1970();
        for (auto transition = nextTransition(*basic, dayStart.timeIntervalSince1970() - 1);
             transition && *transition <= end; transition = nextTransition(*basic, *transition + 1)) {
            const Date instant = Date::fromSecondsSince1970(*transition);
            const int before = zone.secondsFromGMT(instant.addingTimeInterval(-1));
            const int after = zone.secondsFromGMT(instant);
            if (before < after && *transition + before <= wall && wall < *transition + after) return instant;
        }
    }

    DateComponents wanted;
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

}  // namespace kelvo
