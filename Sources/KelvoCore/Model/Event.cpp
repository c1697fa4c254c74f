#include "KelvoCore/Model/Event.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {
namespace {

std::string rawString(std::string_view raw) {
    return std::string(raw);
}

// Stored values beyond int stay out of range instead of wrapping onto a real month or day.
int saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

Event::Event()
    : id_(UUID::random()),
      calendarKindRaw_("solar"),
      targetDate_(Date::fromSecondsSince1970(0)),
      recurrenceRaw_("none"),
      reminderEnabled_(false),
      reminderHour_(9),
      reminderMinute_(0),
      reminderAdvanceDays_(0),
      displayUnitRaw_("day"),
      displayStyleRaw_("text"),
      createdAt_(Clock::now()) {}

Event::Event(Arguments arguments)
    : id_(arguments.id),
      name_(std::move(arguments.name)),
      calendarKindRaw_(rawString(arguments.calendarKind.rawValue())),
      targetDate_(arguments.targetDate),
      lunarMonth_(arguments.lunarMonth),
      lunarDay_(arguments.lunarDay),
      isLeapMonth_(arguments.isLeapMonth),
      recurrenceRaw_(rawString(arguments.recurrence.rawValue())),
      startDate_(arguments.startDate),
      reminderEnabled_(arguments.reminderEnabled),
      reminderHour_(arguments.reminderHour),
      reminderMinute_(arguments.reminderMinute),
      reminderAdvanceDays_(arguments.reminderAdvanceDays),
      note_(std::move(arguments.note)),
      iconFile_(std::move(arguments.iconFile)),
      dateTimeZoneID_(std::move(arguments.dateTimeZoneID)),
      displayUnitRaw_(rawString(arguments.displayUnit.rawValue())),
      displayStyleRaw_(rawString(arguments.displayStyle.rawValue())),
      createdAt_(arguments.createdAt),
      deletedAt_(arguments.deletedAt) {
    setPresetIcon(arguments.presetIcon);
}

CalendarKind Event::calendarKind() const {
    return calendarKindRaw_ == CalendarKind(CalendarKind::lunar).rawValue() ? CalendarKind::lunar
                                                                            : CalendarKind::solar;
}

void Event::setCalendarKind(CalendarKind calendarKind) {
    calendarKindRaw_ = rawString(calendarKind.rawValue());
}

Recurrence Event::recurrence() const {
    return Recurrence::decode(recurrenceRaw_).value_or(Recurrence::none);
}

void Event::setRecurrence(Recurrence recurrence) {
    recurrenceRaw_ = rawString(recurrence.rawValue());
}

MonthlyPolicy Event::monthlyPolicy() const {
    const MonthlyPolicy monthEnd = MonthlyPolicy::monthEnd;
    return recurrenceRaw_ == monthEnd.recurrenceRaw() ? MonthlyPolicy::monthEnd : MonthlyPolicy::fixedDay;
}

void Event::setMonthlyPolicy(MonthlyPolicy policy) {
    if (recurrence() == Recurrence::monthly) recurrenceRaw_ = rawString(policy.recurrenceRaw());
}

LeapDayPolicy Event::leapDayPolicy() const {
    const LeapDayPolicy februaryEnd = LeapDayPolicy::februaryEnd;
    return recurrenceRaw_ == februaryEnd.recurrenceRaw() ? LeapDayPolicy::februaryEnd : LeapDayPolicy::exactDate;
}

void Event::setLeapDayPolicy(LeapDayPolicy policy) {
    if (recurrence() == Recurrence::yearly) recurrenceRaw_ = rawString(policy.recurrenceRaw());
}

std::optional<YearlyWeekdayRule> Event::weekdayRule() const {
    return YearlyWeekdayRule::fromRawValue(recurrenceRaw_);
}

void Event::setWeekdayRule(const std::optional<YearlyWeekdayRule>& rule) {
    recurrenceRaw_ = rule ? rule->rawValue() : rawString(Recurrence(Recurrence::none).rawValue());
}

std::optional<SolarTerm> Event::solarTerm() const {
    return SolarTerm::fromRecurrenceRaw(recurrenceRaw_);
}

void Event::setSolarTerm(std::optional<SolarTerm> term) {
    recurrenceRaw_ = term ? term->recurrenceRaw() : rawString(Recurrence(Recurrence::none).rawValue());
}

DisplayUnit Event::displayUnit() const {
    return DisplayUnit::fromRawValue(displayUnitRaw_).value_or(DisplayUnit::day);
}

void Event::setDisplayUnit(DisplayUnit unit) {
    displayUnitRaw_ = rawString(unit.rawValue());
}

DisplayStyle Event::displayStyle() const {
    return DisplayStyle::fromRawValue(displayStyleRaw_).value_or(DisplayStyle::text);
}

void Event::setDisplayStyle(DisplayStyle style) {
    displayStyleRaw_ = rawString(style.rawValue());
}

std::optional<EventIcon> Event::presetIcon() const {
    if (!presetIconRaw_) return std::nullopt;
    return EventIcon::fromRawValue(*presetIconRaw_);
}

void Event::setPresetIcon(std::optional<EventIcon> icon) {
    presetIconRaw_ = icon ? std::optional<std::string>(rawString(icon->rawValue())) : std::nullopt;
}

std::optional<LunarComponents> Event::lunarComponents() const {
    if (calendarKind() != CalendarKind::lunar || !lunarMonth_ || !lunarDay_) return std::nullopt;
    return LunarComponents(0, saturated(*lunarMonth_), saturated(*lunarDay_), isLeapMonth_.value_or(false));
}

const std::array<SchemaAttribute, 22>& Event::schemaMetadata() {
    using Type = SchemaAttribute::Type;
    using Generated = SchemaAttribute::GeneratedDefault;
    constexpr std::monostate absent;
    static const std::array<SchemaAttribute, 22> attributes{{
        {"id", Type::uuid, false, Generated::randomUUID, false},
        {"name", Type::string, false, std::string(), false},
        {"calendarKindRaw", Type::string, false, std::string("solar"), false},
        {"targetDate", Type::date, false, Date::fromSecondsSince1970(0), false},
        {"lunarMonth", Type::integer, true, absent, false},
        {"lunarDay", Type::integer, true, absent, false},
        {"isLeapMonth", Type::boolean, true, absent, false},
        {"recurrenceRaw", Type::string, false, std::string("none"), false},
        {"startDate", Type::date, true, absent, false},
        {"reminderEnabled", Type::boolean, false, false, false},
        {"reminderHour", Type::integer, false, std::int64_t{9}, false},
        {"reminderMinute", Type::integer, false, std::int64_t{0}, false},
        {"reminderAdvanceDays", Type::integer, false, std::int64_t{0}, false},
        {"note", Type::string, false, std::string(), false},
        {"iconFile", Type::string, true, absent, false},
        {"iconImageData", Type::data, true, absent, true},
        {"dateTimeZoneID", Type::string, true, absent, false},
        {"presetIconRaw", Type::string, true, absent, false},
        {"displayUnitRaw", Type::string, false, std::string("day"), false},
        {"displayStyleRaw", Type::string, false, std::string("text"), false},
        {"createdAt", Type::date, false, Generated::currentTime, false},
        {"deletedAt", Type::date, true, absent, false},
    }};
    return attributes;
}

namespace {

constexpr std::string_view noNextDate = "支持范围内无下一次";

std::optional<TimeZone> ownZone(const Event& event) {
    if (!event.dateTimeZoneID()) return std::nullopt;
    return TimeZone::named(*event.dateTimeZoneID());
}

bool startsWith(std::string_view text, const Recurrence& recurrence) {
    return text.starts_with(recurrence.rawValue());
}

}  // namespace

Date Event::calendarDate(Date date, const TimeZone& timeZone) const {
    const auto own = ownZone(*this);
    if (!own) return date;
    return DateEngine::preservingDay(date, *own, timeZone);
}

std::optional<Date> Event::dateAnchor(const TimeZone& timeZone) const {
    const TimeZone targetZone = ownZone(*this).value_or(timeZone);
    if (const auto term = solarTerm()) {
        const auto year = DateEngine::gregorianCalendar(targetZone).component(CalendarUnit::year, targetDate_);
        if (!year) return std::nullopt;
        return term->date(*year, timeZone);
    }
    const auto lunar = lunarComponents();
    if (!lunar) return calendarDate(targetDate_, timeZone);

    // The target names the lunar year in which the stored month and day are resolved.
    const LunarComponents year = DateEngine::lunarComponents(targetDate_, targetZone);
    if (recurrence() == Recurrence::lunarYearly) {
        // Like its occurrences: the regular month where the year has no such leap month, and the
        // month's last day for a day 30 it does not have.
        const bool isLeapMonth =
            lunar->isLeapMonth &&
            DateEngine::gregorianDate(year.year, year.era, lunar->month, 1, true, timeZone).has_value();
        return DateEngine::gregorianDateClamped(year.year, year.era, lunar->month, lunar->day, isLeapMonth, timeZone);
    }
    return DateEngine::gregorianDate(year.year, year.era, lunar->month, lunar->day, lunar->isLeapMonth, timeZone);
}

std::optional<Date> Event::nextDate(Date now, const TimeZone& timeZone) const {
    const auto decoded = Recurrence::decode(recurrenceRaw_);
    if (!decoded) return std::nullopt;
    // The bare "yearlyWeekday" and "solarTerm" keep their kind but name no date.
    if (startsWith(recurrenceRaw_, Recurrence::yearlyWeekday) && !weekdayRule()) return std::nullopt;
    if (startsWith(recurrenceRaw_, Recurrence::solarTerm) && !solarTerm()) return std::nullopt;
    const auto anchor = dateAnchor(timeZone);
    if (!anchor) return std::nullopt;
    const Schedule schedule{*decoded, anchor, lunarComponents(), weekdayRule(), solarTerm(), leapDayPolicy(),
                            monthlyPolicy()};
    return DateEngine::nextOccurrence(schedule, now, timeZone);
}

std::optional<CountdownResult> Event::countdown(Date now, const TimeZone& timeZone) const {
    const auto next = nextDate(now, timeZone);
    if (!next) return std::nullopt;
    return CountdownEngine::compute(now, *next, displayUnit(), timeZone);
}

std::string Event::sentence(Date now, const TimeZone& timeZone) const {
    const auto result = countdown(now, timeZone);
    return result ? result->sentence() : std::string(noNextDate);
}

std::string Event::dateLabel(Date now, const TimeZone& timeZone) const {
    const auto next = nextDate(now, timeZone);
    return next ? dateLabelOn(*next, timeZone) : std::string(noNextDate);
}

std::string Event::dateLabelOn(Date date, const TimeZone& timeZone) const {
    const DateComponents day = DateEngine::gregorianCalendar(timeZone).components(date);
    char text[48];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", day.year.value_or(0), day.month.value_or(0),
                  day.day.value_or(0));
    if (calendarKind() != CalendarKind::lunar) return text;
    return "农历 " + DateEngine::lunarDescription(DateEngine::lunarComponents(date, timeZone)) + " · " + text;
}

std::optional<double> Event::progress(Date now, const TimeZone& timeZone) const {
    const auto next = nextDate(now, timeZone);
    if (!next) return std::nullopt;
    return progress(*next, now, timeZone);
}

std::optional<double> Event::progress(Date occurrence, Date now, const TimeZone& timeZone) const {
    if (displayStyle() == DisplayStyle::text) return std::nullopt;
    const auto anchor = dateAnchor(timeZone);
    if (!anchor) return std::nullopt;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const Date startDay = calendar.startOfDay(startDate_ ? calendarDate(*startDate_, timeZone) : createdAt_);

    // The span runs from the previous occurrence, or from the start day while the first
    // occurrence is still ahead and the day was started within its period.
    Date beginning = startDay;
    if (recurrence() != Recurrence::none) {
        const Schedule schedule{recurrence(), *anchor,         lunarComponents(), weekdayRule(),
                                solarTerm(),  leapDayPolicy(), monthlyPolicy()};
        const auto previous = DateEngine::previousOccurrence(schedule, occurrence, timeZone);
        if (previous && (now > *anchor || startDay < *previous)) beginning = *previous;
    }

    const Date occurrenceDay = calendar.startOfDay(occurrence);
    const int total = DateEngine::daysBetween(beginning, occurrenceDay, timeZone);
    if (total < 1) return calendar.startOfDay(now) >= occurrenceDay ? 1.0 : 0.0;
    const int elapsed = DateEngine::daysBetween(beginning, now, timeZone);
    return std::clamp(static_cast<double>(elapsed) / total, 0.0, 1.0);
}

std::string Event::recurrenceLabel() const {
    const TimeZone zone = ownZone(*this).value_or(TimeZone::system());
    const DateComponents target = DateEngine::gregorianCalendar(zone).components(targetDate_);
    const Recurrence kind = recurrence();
    if (kind == Recurrence::monthly) {
        if (monthlyPolicy() == MonthlyPolicy::monthEnd) return "每月最后一天";
        return "每月" + std::to_string(target.day.value_or(0)) + "日";
    }
    if (kind == Recurrence::yearly && target.month == 2 && target.day == 29) {
        return leapDayPolicy() == LeapDayPolicy::februaryEnd ? "每年 2 月末" : "每年 · 仅在 2 月 29 日";
    }
    if (const auto term = solarTerm()) return "每年按" + std::string(term->name()) + "节气";
    if (const auto rule = weekdayRule()) return rule->displayName();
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

std::string Event::shortRecurrenceLabel() const {
    switch (recurrence()) {
        case Recurrence::none: return "";
        case Recurrence::weekly: return "每周";
        case Recurrence::monthly: return "每月";
        case Recurrence::yearly: return "每年";
        case Recurrence::lunarYearly: return "每年农历";
        case Recurrence::yearlyWeekday: return "每年";
        case Recurrence::solarTerm: return "每年节气";
    }
    return "";
}

}  // namespace kelvo
