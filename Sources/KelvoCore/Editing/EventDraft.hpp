#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"
#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Dates/LeapDayPolicy.hpp"
#include "KelvoCore/Dates/MonthlyPolicy.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

class Event;

// The editor's buffer for one day: the day's fields in the form the controls need (a typed
// repetition with its parameters apart, the lunar date as year, month, day and leap flag). A plain
// value; the only link back to the day it was filled from is the snapshot taken then, against
// which the store refuses a save made on stale data.
//
// The display unit is always one the repetition allows; nothing else is kept consistent between
// fields: validationMessage reports a mismatch.
class EventDraft {
public:
    // An empty draft for a new day on `now`'s date (the last supported day when `now` is later).
    EventDraft(Date now, const TimeZone& timeZone);
    // Filled from a stored day; `pinned` is the day's pin state as the caller knows it. The
    // snapshot is built as EventSyncPayload builds it, with `systemTimeZone`.
    EventDraft(const Event& event, const TimeZone& timeZone, const TimeZone& systemTimeZone, bool pinned);

    // The day's synced content when the draft was filled from it; absent for a new day.
    const std::optional<EventSyncPayload>& sourceSnapshot() const { return sourceSnapshot_; }

    // As typed, not trimmed.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    CalendarKind calendarKind() const { return calendarKind_; }
    void setCalendarKind(CalendarKind kind) { calendarKind_ = kind; }
    // The chosen Gregorian date; for a yearly-weekday day the reference date.
    Date solarDate() const { return solarDate_; }
    void setSolarDate(Date date) { solarDate_ = date; }
    // The Gregorian year in which the chosen lunar year begins.
    std::int64_t lunarSolarYear() const { return lunarSolarYear_; }
    void setLunarSolarYear(std::int64_t year) { lunarSolarYear_ = year; }
    std::int64_t lunarMonth() const { return lunarMonth_; }
    void setLunarMonth(std::int64_t month) { lunarMonth_ = month; }
    std::int64_t lunarDay() const { return lunarDay_; }
    void setLunarDay(std::int64_t day) { lunarDay_ = day; }
    bool isLeapMonth() const { return isLeapMonth_; }
    void setIsLeapMonth(bool isLeapMonth) { isLeapMonth_ = isLeapMonth; }
    Recurrence recurrence() const { return recurrence_; }
    // A display unit the new repetition does not allow becomes day.
    void setRecurrence(Recurrence recurrence);
    LeapDayPolicy leapDayPolicy() const { return leapDayPolicy_; }
    void setLeapDayPolicy(LeapDayPolicy policy) { leapDayPolicy_ = policy; }
    MonthlyPolicy monthlyPolicy() const { return monthlyPolicy_; }
    void setMonthlyPolicy(MonthlyPolicy policy) { monthlyPolicy_ = policy; }
    const YearlyWeekdayRule& weekdayRule() const { return weekdayRule_; }
    void setWeekdayRule(const YearlyWeekdayRule& rule) { weekdayRule_ = rule; }
    SolarTerm solarTerm() const { return solarTerm_; }
    void setSolarTerm(SolarTerm term) { solarTerm_ = term; }
    std::optional<Date> startDate() const { return startDate_; }
    void setStartDate(std::optional<Date> date) { startDate_ = date; }
    bool reminderEnabled() const { return reminderEnabled_; }
    void setReminderEnabled(bool enabled) { reminderEnabled_ = enabled; }
    std::int64_t reminderHour() const { return reminderHour_; }
    void setReminderHour(std::int64_t hour) { reminderHour_ = hour; }
    std::int64_t reminderMinute() const { return reminderMinute_; }
    void setReminderMinute(std::int64_t minute) { reminderMinute_ = minute; }
    std::int64_t reminderAdvanceDays() const { return reminderAdvanceDays_; }
    void setReminderAdvanceDays(std::int64_t days) { reminderAdvanceDays_ = days; }
    const std::string& note() const { return note_; }
    void setNote(std::string note) { note_ = std::move(note); }
    const std::optional<std::string>& iconFile() const { return iconFile_; }
    void setIconFile(std::optional<std::string> fileName) { iconFile_ = std::move(fileName); }
    std::optional<EventIcon> presetIcon() const { return presetIcon_; }
    void setPresetIcon(std::optional<EventIcon> icon) { presetIcon_ = icon; }
    DisplayUnit displayUnit() const { return displayUnit_; }
    // A unit the repetition does not allow becomes day.
    void setDisplayUnit(DisplayUnit unit);
    DisplayStyle displayStyle() const { return displayStyle_; }
    void setDisplayStyle(DisplayStyle style) { displayStyle_ = style; }
    bool pinned() const { return pinned_; }
    void setPinned(bool pinned) { pinned_ = pinned; }

    // Whether the editor offers the 29 February choice: a solar yearly day on 29 February.
    bool showsLeapDayPolicy(const TimeZone& timeZone) const;
    // Whether the editor offers the month-end choice: a solar monthly day on a month's last day.
    bool showsMonthlyPolicy(const TimeZone& timeZone) const;
    // The chosen monthly policy where the month-end choice is offered, else fixedDay.
    MonthlyPolicy effectiveMonthlyPolicy(const TimeZone& timeZone) const;
    // The lunar days the editor may offer, ascending: all thirty for a repeating day, else the
    // days the chosen month has in the chosen lunar year, up to the last supported day.
    std::vector<std::int64_t> selectableLunarDays(const TimeZone& timeZone) const;
    // The repetition through which the draft's date is found: a repeating lunar day, a yearly
    // weekday rule or a solar term. Absent when the date is the chosen day itself.
    std::optional<Schedule> schedule() const;
    // The date the draft stands for, when it lies in the supported range.
    std::optional<Date> resolvedDate(Date now, const TimeZone& timeZone) const;

    // The message of the first rule the draft breaks, in the rules' fixed order; absent when the
    // draft may be saved.
    std::optional<std::string> validationMessage(Date now, const TimeZone& timeZone) const;
    // Writes the draft into the day, or throws EventValidationError and writes nothing. Leaves the
    // day's identity, creation and trash dates, image and pin alone; the caller saves.
    void apply(Event& event, Date now, const TimeZone& timeZone) const;

private:
    // The date the draft stands for, before the range check.
    std::optional<Date> unboundedDate(Date now, const TimeZone& timeZone) const;
    void normalizeDisplayUnit();

    std::optional<EventSyncPayload> sourceSnapshot_;
    std::string name_;
    CalendarKind calendarKind_ = CalendarKind::solar;
    Date solarDate_;
    std::int64_t lunarSolarYear_ = 0;
    std::int64_t lunarMonth_ = 1;
    std::int64_t lunarDay_ = 1;
    bool isLeapMonth_ = false;
    Recurrence recurrence_ = Recurrence::none;
    LeapDayPolicy leapDayPolicy_ = LeapDayPolicy::exactDate;
    MonthlyPolicy monthlyPolicy_ = MonthlyPolicy::fixedDay;
    // The second Sunday of May.
    YearlyWeekdayRule weekdayRule_{5, 2, 1};
    SolarTerm solarTerm_ = SolarTerm::lichun;
    std::optional<Date> startDate_;
    bool reminderEnabled_ = false;
    std::int64_t reminderHour_ = 9;
    std::int64_t reminderMinute_ = 0;
    std::int64_t reminderAdvanceDays_ = 0;
    std::string note_;
    std::optional<std::string> iconFile_;
    std::optional<EventIcon> presetIcon_;
    DisplayUnit displayUnit_ = DisplayUnit::day;
    DisplayStyle displayStyle_ = DisplayStyle::text;
    bool pinned_ = false;
};

}  // namespace kelvo
