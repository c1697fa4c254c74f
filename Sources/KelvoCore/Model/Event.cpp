/*
 * Holds one day's stored fields and answers questions about them. Enumerated choices are kept as
 * raw strings, so text with no known meaning stays stored while the getters fall back to a default
 * or to none. After construction, the recurrence text is written in one place, which also rebuilds
 * the rule derived from it. Date questions go through a short-lived view of the current fields,
 * and the countdown, sentence, label and progress methods start from the next date found that way.
 */
#include "KelvoCore/Model/Event.hpp"

#include <string_view>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {
namespace {

std::string rawString(std::string_view raw) {
    return std::string(raw);
}

}  // namespace

Event::Event(Date createdAt) : Event(UUID::random(), createdAt) {}

// The defaults here are repeated in schemaMetadata, so a change to one belongs in the other.
// repetition_ is built from recurrenceRaw_, which therefore has to be declared before it: members
// are initialised in declaration order, not in the order of this list.
Event::Event(const UUID& id, Date createdAt)
    : id_(id),
      calendarKindRaw_("solar"),
      targetDate_(Date::fromSecondsSince1970(0)),
      recurrenceRaw_("none"),
      repetition_(EventDates::repetitionRule(recurrenceRaw_)),
      displayUnitRaw_("day"),
      createdAt_(createdAt),
      reminderEnabled_(false),
      reminderHour_(9),
      reminderMinute_(0),
      reminderAdvanceDays_(0),
      displayStyleRaw_("text") {}

// Stores only the raw value of the recurrence. No monthly or leap-day policy, weekday rule or
// solar term is read from the arguments, so a day that needs one gets it afterwards through its
// setter.
Event::Event(Arguments arguments)
    : id_(arguments.id),
      calendarKindRaw_(rawString(arguments.calendarKind.rawValue())),
      targetDate_(arguments.targetDate),
      lunarMonth_(arguments.lunarMonth),
      lunarDay_(arguments.lunarDay),
      isLeapMonth_(arguments.isLeapMonth),
      recurrenceRaw_(rawString(arguments.recurrence.rawValue())),
      repetition_(EventDates::repetitionRule(recurrenceRaw_)),
      startDate_(arguments.startDate),
      dateTimeZoneID_(std::move(arguments.dateTimeZoneID)),
      displayUnitRaw_(rawString(arguments.displayUnit.rawValue())),
      createdAt_(arguments.createdAt),
      deletedAt_(arguments.deletedAt),
      name_(std::move(arguments.name)),
      reminderEnabled_(arguments.reminderEnabled),
      reminderHour_(arguments.reminderHour),
      reminderMinute_(arguments.reminderMinute),
      reminderAdvanceDays_(arguments.reminderAdvanceDays),
      note_(std::move(arguments.note)),
      iconFile_(std::move(arguments.iconFile)),
      displayStyleRaw_(rawString(arguments.displayStyle.rawValue())) {
    setPresetIcon(arguments.presetIcon);
}

// Only the exact lunar raw value reads as lunar; other text, known or not, reads as solar.
CalendarKind Event::calendarKind() const {
    return calendarKindRaw_ == CalendarKind(CalendarKind::lunar).rawValue() ? CalendarKind::lunar
                                                                            : CalendarKind::solar;
}

void Event::setCalendarKind(CalendarKind calendarKind) {
    calendarKindRaw_ = rawString(calendarKind.rawValue());
}

// Text that does not decode reads as no repetition, but it stays in recurrenceRaw_ until a setter
// replaces it.
Recurrence Event::recurrence() const {
    return Recurrence::decode(recurrenceRaw_).value_or(Recurrence::none);
}

// Text and rule change together here: assigning recurrenceRaw_ alone would leave dates() handing
// out the rule of the old text. The text goes first because the rule is built from the member.
void Event::storeRecurrenceRaw(std::string raw) {
    recurrenceRaw_ = std::move(raw);
    repetition_ = EventDates::repetitionRule(recurrenceRaw_);
}

void Event::setRecurrenceRaw(std::string raw) {
    storeRecurrenceRaw(std::move(raw));
}

// Replaces the whole text with the bare raw value, so details held in the old one are lost: after
// "solarTerm:lichun", setting yearly leaves no trace of the term.
void Event::setRecurrence(Recurrence recurrence) {
    storeRecurrenceRaw(rawString(recurrence.rawValue()));
}

MonthlyPolicy Event::monthlyPolicy() const {
    return MonthlyPolicy::fromRecurrenceRaw(recurrenceRaw_);
}

// Does nothing unless the day already repeats monthly, because the policy's text replaces the
// entire recurrence and would overwrite another kind of repetition. Set the recurrence first, then
// the policy.
void Event::setMonthlyPolicy(MonthlyPolicy policy) {
    if (recurrence() == Recurrence::monthly) storeRecurrenceRaw(rawString(policy.recurrenceRaw()));
}

LeapDayPolicy Event::leapDayPolicy() const {
    return LeapDayPolicy::fromRecurrenceRaw(recurrenceRaw_);
}

// The same guard as for the monthly policy, here for days that repeat yearly.
void Event::setLeapDayPolicy(LeapDayPolicy policy) {
    if (recurrence() == Recurrence::yearly) storeRecurrenceRaw(rawString(policy.recurrenceRaw()));
}

std::optional<YearlyWeekdayRule> Event::weekdayRule() const {
    return YearlyWeekdayRule::fromRawValue(recurrenceRaw_);
}

// Unlike the policies, a rule takes effect whatever the day's repetition was. Passing none stores
// "none", which ends a weekly or monthly repetition too, not just a weekday rule.
void Event::setWeekdayRule(const std::optional<YearlyWeekdayRule>& rule) {
    storeRecurrenceRaw(rule ? rule->rawValue() : rawString(Recurrence(Recurrence::none).rawValue()));
}

std::optional<SolarTerm> Event::solarTerm() const {
    return SolarTerm::fromRecurrenceRaw(recurrenceRaw_);
}

// Also replaces any earlier repetition: lichun stores "solarTerm:lichun", and an absent term
// stores "none".
void Event::setSolarTerm(std::optional<SolarTerm> term) {
    storeRecurrenceRaw(term ? term->recurrenceRaw() : rawString(Recurrence(Recurrence::none).rawValue()));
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

// Absent both when no icon is stored and when the stored text names no known icon.
std::optional<EventIcon> Event::presetIcon() const {
    if (!presetIconRaw_) return std::nullopt;
    return EventIcon::fromRawValue(*presetIconRaw_);
}

// A chosen icon wins over the one of the day's solar term. Stored text that names no known icon
// counts as no choice, so a solar-term day still shows its term's icon.
std::optional<EventIcon> Event::shownPresetIcon() const {
    if (std::optional<EventIcon> preset = presetIcon()) return preset;
    if (const std::optional<SolarTerm> term = solarTerm()) return EventIcon::forTerm(*term);
    return std::nullopt;
}

void Event::setPresetIcon(std::optional<EventIcon> icon) {
    presetIconRaw_ = icon ? std::optional<std::string>(rawString(icon->rawValue())) : std::nullopt;
}

std::optional<LunarComponents> Event::lunarComponents() const {
    return dates().lunarComponents();
}

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid. Its size is part of the return type: a new attribute means raising 22 in the declaration
// as well as here.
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

}  // namespace

// The result borrows from this event: the time zone ID is a view of the member's text and the
// repetition is a pointer to the member. It must not outlive the event or be kept across a setter
// call, which is why the methods below build a fresh one and use it within a single expression.
EventDates Event::dates() const {
    return EventDates{
        .calendarKind = calendarKind(),
        .targetDate = targetDate_,
        .lunarMonth = lunarMonth_,
        .lunarDay = lunarDay_,
        .isLeapMonth = isLeapMonth_,
        .recurrenceRaw = recurrenceRaw_,
        .startDate = startDate_,
        .createdAt = createdAt_,
        .dateTimeZoneID = dateTimeZoneID_ ? std::optional<std::string_view>(*dateTimeZoneID_) : std::nullopt,
        .repetition = &repetition_,
    };
}

std::optional<Schedule> Event::schedule(const TimeZone& timeZone) const {
    return dates().schedule(timeZone);
}

Date Event::calendarDate(Date date, const TimeZone& timeZone) const {
    return dates().calendarDate(date, timeZone);
}

std::optional<Date> Event::dateAnchor(const TimeZone& timeZone) const {
    return dates().anchor(timeZone);
}

std::optional<Date> Event::nextDate(Date now, const TimeZone& timeZone) const {
    return dates().nextDate(now, timeZone);
}

std::optional<CountdownResult> Event::countdown(Date now, const TimeZone& timeZone) const {
    const auto next = nextDate(now, timeZone);
    if (!next) return std::nullopt;
    return CountdownEngine::compute(now, *next, displayUnit(), timeZone);
}

// A day without a next date gets the fixed text rather than an empty string, as in dateLabel.
std::string Event::sentence(Date now, const TimeZone& timeZone) const {
    const auto result = countdown(now, timeZone);
    return result ? result->sentence() : std::string(noNextDate);
}

std::string Event::dateLabel(Date now, const TimeZone& timeZone) const {
    const auto next = nextDate(now, timeZone);
    return next ? dateLabelOn(*next, timeZone) : std::string(noNextDate);
}

std::string Event::dateLabelOn(Date date, const TimeZone& timeZone) const {
    return dates().dateLabelOn(date, timeZone);
}

// Searches for the next date first; a caller that already has the occurrence can pass it to the
// overload below and spare that search.
std::optional<double> Event::progress(Date now, const TimeZone& timeZone) const {
    const auto next = nextDate(now, timeZone);
    if (!next) return std::nullopt;
    return progress(*next, now, timeZone);
}

// The text style draws no progress, so it yields none before the dates are looked at. Absent
// therefore does not by itself mean that the dates were unusable.
std::optional<double> Event::progress(Date occurrence, Date now, const TimeZone& timeZone) const {
    if (displayStyle() == DisplayStyle::text) return std::nullopt;
    return dates().progress(occurrence, now, timeZone);
}

std::string Event::recurrenceLabel(const TimeZone& systemTimeZone) const {
    return dates().recurrenceLabel(systemTimeZone);
}

// Names only the kind of repetition, so a weekday rule reads the same as a plain yearly day.
// Recurrence text that does not decode counts as none and gives an empty label.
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
    // Reached only by a value not listed above; without it, such a value would run off the end of
    // the function, which is undefined behaviour.
    return "";
}

}  // namespace kelvo
