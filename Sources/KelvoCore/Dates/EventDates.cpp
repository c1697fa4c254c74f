#include "KelvoCore/Dates/EventDates.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {
namespace {

// Stored values beyond int stay out of range instead of wrapping onto a real month or day.
int saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::optional<TimeZone> ownZone(const EventDates& dates) {
    if (!dates.dateTimeZoneID) return std::nullopt;
    return TimeZone::named(*dates.dateTimeZoneID);
}

bool startsWith(std::string_view text, const Recurrence& recurrence) {
    return text.starts_with(recurrence.rawValue());
}

// The stored repetition with its parameter, as `recurrence` anchored on `anchor`.
Schedule anchoredSchedule(const EventDates& dates, Recurrence recurrence, Date anchor,
                          const std::optional<YearlyWeekdayRule>& weekdayRule, const std::optional<SolarTerm>& solarTerm) {
    return Schedule{
        .recurrence = recurrence,
        .solarTarget = anchor,
        .lunar = dates.lunarComponents(),
        .weekdayRule = weekdayRule,
        .solarTerm = solarTerm,
        .leapDayPolicy = LeapDayPolicy::fromRecurrenceRaw(dates.recurrenceRaw),
        .monthlyPolicy = MonthlyPolicy::fromRecurrenceRaw(dates.recurrenceRaw),
    };
}

// `anchor` with the repetition's solar term already read.
std::optional<Date> anchorWith(const EventDates& dates, const std::optional<SolarTerm>& term,
                               const std::optional<Recurrence>& recurrence, const TimeZone& timeZone) {
    const auto lunar = dates.lunarComponents();
    if (!term && !lunar) return dates.calendarDate(dates.targetDate, timeZone);
    const TimeZone targetZone = ownZone(dates).value_or(timeZone);
    if (term) {
        const auto year = DateEngine::gregorianCalendar(targetZone).component(CalendarUnit::year, dates.targetDate);
        if (!year) return std::nullopt;
        return term->date(*year, timeZone);
    }

    // The target names the lunar year in which the stored month and day are resolved.
    const LunarComponents year = DateEngine::lunarComponents(dates.targetDate, targetZone);
    if (recurrence == Recurrence::lunarYearly) {
        // Like its occurrences: the regular month where the year has no such leap month, and the
        // month's last day for a day 30 it does not have.
        const bool isLeapMonth =
            lunar->isLeapMonth &&
            DateEngine::gregorianDate(year.year, year.era, lunar->month, 1, true, timeZone).has_value();
        return DateEngine::gregorianDateClamped(year.year, year.era, lunar->month, lunar->day, isLeapMonth, timeZone);
    }
    return DateEngine::gregorianDate(year.year, year.era, lunar->month, lunar->day, lunar->isLeapMonth, timeZone);
}

}  // namespace

std::optional<LunarComponents> EventDates::lunarComponents() const {
    if (calendarKind != CalendarKind::lunar || !lunarMonth || !lunarDay) return std::nullopt;
    return LunarComponents(0, saturated(*lunarMonth), saturated(*lunarDay), isLeapMonth.value_or(false));
}

Date EventDates::calendarDate(Date date, const TimeZone& timeZone) const {
    // Most days are kept in the zone they are read in: their day needs no zone looked up.
    if (!dateTimeZoneID || *dateTimeZoneID == timeZone.identifier()) return date;
    const auto own = ownZone(*this);
    if (!own) return date;
    return DateEngine::preservingDay(date, *own, timeZone);
}

std::optional<Date> EventDates::anchor(const TimeZone& timeZone) const {
    return anchorWith(*this, SolarTerm::fromRecurrenceRaw(recurrenceRaw), Recurrence::decode(recurrenceRaw), timeZone);
}

std::optional<Schedule> EventDates::repetitionRule(std::string_view recurrenceRaw) {
    // The rule and the term decide the kind the way decoding does, so the string is read once.
    const auto weekdayRule = YearlyWeekdayRule::fromRawValue(recurrenceRaw);
    const auto solarTerm = SolarTerm::fromRecurrenceRaw(recurrenceRaw);
    const std::optional<Recurrence> recurrence = weekdayRule ? Recurrence::yearlyWeekday
                                                 : solarTerm ? Recurrence::solarTerm
                                                             : Recurrence::decodeWithoutParameter(recurrenceRaw);
    if (!recurrence) return std::nullopt;
    // The bare "yearlyWeekday" and "solarTerm" keep their kind but name no date.
    if (startsWith(recurrenceRaw, Recurrence::yearlyWeekday) && !weekdayRule) return std::nullopt;
    if (startsWith(recurrenceRaw, Recurrence::solarTerm) && !solarTerm) return std::nullopt;
    return Schedule{
        .recurrence = *recurrence,
        .weekdayRule = weekdayRule,
        .solarTerm = solarTerm,
        .leapDayPolicy = LeapDayPolicy::fromRecurrenceRaw(recurrenceRaw),
        .monthlyPolicy = MonthlyPolicy::fromRecurrenceRaw(recurrenceRaw),
    };
}

std::optional<Schedule> EventDates::schedule(const TimeZone& timeZone) const {
    std::optional<Schedule> read;
    const std::optional<Schedule>& rule = repetition ? *repetition : (read = repetitionRule(recurrenceRaw));
    if (!rule) return std::nullopt;
    const auto anchor = anchorWith(*this, rule->solarTerm, rule->recurrence, timeZone);
    if (!anchor) return std::nullopt;
    Schedule anchored = *rule;
    anchored.solarTarget = anchor;
    anchored.lunar = lunarComponents();
    return anchored;
}

std::optional<Date> EventDates::nextDate(Date now, const TimeZone& timeZone) const {
    const auto schedule = this->schedule(timeZone);
    if (!schedule) return std::nullopt;
    return DateEngine::nextOccurrence(*schedule, now, timeZone);
}

std::optional<double> EventDates::progress(Date occurrence, Date now, const TimeZone& timeZone) const {
    const auto anchor = this->anchor(timeZone);
    if (!anchor) return std::nullopt;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const Date startDay = calendar.startOfDay(startDate ? calendarDate(*startDate, timeZone) : createdAt);

    // A repetition string that names no date still has a span: it never finds a previous
    // occurrence, so the span starts on the start day.
    Date beginning = startDay;
    const Recurrence recurrence = Recurrence::decode(recurrenceRaw).value_or(Recurrence::none);
    if (recurrence != Recurrence::none) {
        const auto previous =
            DateEngine::previousOccurrence(
                anchoredSchedule(*this, recurrence, *anchor, YearlyWeekdayRule::fromRawValue(recurrenceRaw),
                                 SolarTerm::fromRecurrenceRaw(recurrenceRaw)),
                occurrence, timeZone);
        if (previous && (now > *anchor || startDay < *previous)) beginning = *previous;
    }

    const Date occurrenceDay = calendar.startOfDay(occurrence);
    const int total = DateEngine::daysBetween(beginning, occurrenceDay, timeZone);
    if (total < 1) return calendar.startOfDay(now) >= occurrenceDay ? 1.0 : 0.0;
    const int elapsed = DateEngine::daysBetween(beginning, now, timeZone);
    return std::clamp(static_cast<double>(elapsed) / total, 0.0, 1.0);
}

std::string EventDates::dateLabelOn(Date date, const TimeZone& timeZone) const {
    const DateComponents day = DateEngine::gregorianCalendar(timeZone).components(date);
    char text[48];
    // Four-digit years, so year 1 reads 0001-01-01 like every other date Kelvo writes.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year.value_or(0), day.month.value_or(0),
                  day.day.value_or(0));
    if (calendarKind != CalendarKind::lunar) return text;
    return "农历 " + DateEngine::lunarDescription(DateEngine::lunarComponents(date, timeZone)) + " · " + text;
}

std::string EventDates::recurrenceLabel(const TimeZone& timeZone) const {
    const TimeZone zone = ownZone(*this).value_or(timeZone);
    const DateComponents target = DateEngine::gregorianCalendar(zone).components(targetDate);
    const Recurrence kind = Recurrence::decode(recurrenceRaw).value_or(Recurrence::none);
    if (kind == Recurrence::monthly) {
        if (MonthlyPolicy::fromRecurrenceRaw(recurrenceRaw) == MonthlyPolicy::monthEnd) return "每月最后一天";
        return "每月" + std::to_string(target.day.value_or(0)) + "日";
    }
    if (kind == Recurrence::yearly && target.month == 2 && target.day == 29) {
        return LeapDayPolicy::fromRecurrenceRaw(recurrenceRaw) == LeapDayPolicy::februaryEnd ? "每年 2 月末"
                                                                                             : "每年 · 仅在 2 月 29 日";
    }
    if (const auto term = SolarTerm::fromRecurrenceRaw(recurrenceRaw)) return "每年按" + std::string(term->name()) + "节气";
    if (const auto rule = YearlyWeekdayRule::fromRawValue(recurrenceRaw)) return rule->displayName();
    switch (kind) {
        case Recurrence::none: return "不重复";
        case Recurrence::weekly: return "每周";
        case Recurrence::monthly: return "每月";
        case Recurrence::yearly: return "每年";
        case Recurrence::lunarYearly: return "每年农历";
        case Recurrence::yearlyWeekday: return "每年按星期";
        case Recurrence::solarTerm: return "每年按节气";
    }
    return "";
}

}  // namespace kelvo
