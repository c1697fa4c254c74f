#include "KelvoCore/Engine/ReminderWalk.hpp"

#include <algorithm>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Model/ReminderBounds.hpp"

namespace kelvo {
namespace {

// Occurrences whose reminders are already past that the walk may pass over.
constexpr int passedOccurrenceAllowance = 60;
// A reminder fires at most a day and a clock jump after its occurrence's midnight.
constexpr double latestFireAfterOccurrence = 3 * 86400.0;
// Lunar years reach a month behind the base day and a year past the occurrence: no day in there
// may be left out by the zone for day numbers to stand in for instants.
constexpr std::int64_t daysBeforeSearch = 31;
constexpr std::int64_t daysAfterSearch = 400;

// The zone's next transition strictly after `after`, in seconds since 1970.
std::optional<double> nextTransition(const icu::BasicTimeZone& zone, double after) {
    icu::TimeZoneTransition transition;
    if (!zone.getNextTransition(after * 1000.0, false, transition)) return std::nullopt;
    return transition.getTime() / 1000.0;
}

// hour:minute:00 on the calendar day of `day` in the calendar's zone. A time the zone skips
// fires at the moment of the jump; a repeated time at its first instant.
std::optional<Date> reminderDate(Date day, int hour, int minute, const Calendar& calendar) {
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

}  // namespace

ReminderWalk::ReminderWalk(const Event& event, Date now, const LocalDayClock& clock, int limit)
    : clock_(&clock), now_(now), limit_(limit), cursor_(now), step_(-passedOccurrenceAllowance) {
    const std::int64_t hour = event.reminderHour();
    const std::int64_t minute = event.reminderMinute();
    const std::int64_t advance = event.reminderAdvanceDays();
    const TimeZone& zone = clock.timeZone();
    // Without a finite now the day has no next date.
    if (!event.reminderEnabled() || !ReminderBounds::contains(hour, minute, advance) || limit < 1 ||
        !now.isFinite()) {
        finish();
        return;
    }
    hour_ = static_cast<int>(hour);
    minute_ = static_cast<int>(minute);
    advance_ = static_cast<int>(advance);

    auto schedule = event.schedule(zone);
    if (!schedule || !schedule->solarTarget || !EventDateRange::contains(*schedule->solarTarget, zone)) {
        finish();
        return;
    }
    repeats_ = schedule->recurrence != Recurrence::none;
    if (!repeats_) {
        const Date only = DateEngine::gregorianCalendar(zone).startOfDay(*schedule->solarTarget);
        if (!EventDateRange::contains(only, zone)) {
            finish();
            return;
        }
        onlyOccurrence_ = only;
    }
    baseDay_ = clock.dayNumber(now);
    const std::int64_t targetDay = clock.dayNumber(*schedule->solarTarget);
    rule_.emplace(std::move(*schedule), targetDay, clock);
}

std::optional<ReminderFire> ReminderWalk::next() {
    while (!finished_) {
        if (auto fire = advance()) return fire;
    }
    return std::nullopt;
}

std::optional<ReminderFire> ReminderWalk::advance() {
    const TimeZone& zone = clock_->timeZone();
    const Calendar& calendar = DateEngine::gregorianCalendar(zone);

    std::optional<Date> occurrence = onlyOccurrence_;
    std::optional<std::int64_t> day;
    if (onlyOccurrence_) {
        // Long past: its reminder cannot lie after now.
        if (onlyOccurrence_->addingTimeInterval(latestFireAfterOccurrence) <= now_) {
            finish();
            return std::nullopt;
        }
        day = clock_->dayNumber(*onlyOccurrence_);
    } else {
        const OccurrenceRule::Answer answer = rule_->next(baseDay_);
        if (answer.kind == OccurrenceRule::Answer::Kind::noDay) {
            finish();
            return std::nullopt;
        }
        if (answer.kind == OccurrenceRule::Answer::Kind::day) day = answer.day;
    }

    // Day numbers stand in for instants only where the zone keeps its clock around the days used
    // and leaves no day out in between.
    bool byRule = false;
    if (day) {
        const std::int64_t reminderDay = *day - advance_;
        const std::int64_t earliest = std::min(onlyOccurrence_ ? reminderDay : baseDay_, reminderDay);
        byRule = clock_->isQuietAround(*day) && clock_->isQuietAround(reminderDay) &&
                 !clock_->mayJumpDaysBetween(earliest - daysBeforeSearch, *day + daysAfterSearch);
    }

    std::optional<Date> fireDate;
    int days = advance_;
    if (byRule) {
        if (!onlyOccurrence_) occurrence = clock_->midnight(*day);
        fireDate = clock_->wallTime(*day - advance_, hour_, minute_);
    } else {
        if (!onlyOccurrence_) occurrence = DateEngine::nextOccurrence(rule_->schedule(), cursor_, zone);
        if (!occurrence) {
            finish();
            return std::nullopt;
        }
        const auto reminderDay = calendar.adding(CalendarUnit::day, -advance_, *occurrence);
        if (!reminderDay) {
            finish();
            return std::nullopt;
        }
        fireDate = reminderDate(*reminderDay, hour_, minute_, calendar);
        if (fireDate) days = DateEngine::daysBetween(*fireDate, *occurrence, zone);
    }

    // An occurrence without a fire time loses only its own reminder, not the later ones.
    std::optional<ReminderFire> fire;
    if (fireDate && *fireDate > now_) {
        fire = ReminderFire{*occurrence, *fireDate, days};
        if (++produced_ == limit_) {
            finish();
            return fire;
        }
    }
    if (!repeats_) {
        finish();
        return fire;
    }

    if (byRule) {
        baseDay_ = *day + 1;
        cursor_ = clock_->midnight(baseDay_);
    } else {
        const auto following = calendar.adding(CalendarUnit::day, 1, *occurrence);
        if (!following || *following <= cursor_) {
            finish();
            return fire;
        }
        cursor_ = *following;
        baseDay_ = clock_->dayNumber(cursor_);
    }
    if (++step_ == limit_) finish();
    return fire;
}

}  // namespace kelvo
