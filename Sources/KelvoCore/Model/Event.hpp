#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Dates/EventDates.hpp"
#include "KelvoCore/Dates/Schedule.hpp"
#include "KelvoCore/Dates/LunarComponents.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Dates/YearlyWeekdayRule.hpp"
#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Dates/LeapDayPolicy.hpp"
#include "KelvoCore/Dates/MonthlyPolicy.hpp"
#include "KelvoCore/Dates/Recurrence.hpp"
#include "KelvoCore/Model/SchemaAttribute.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// The record of one day. The store keeps it, sync and backups convert it field by field, and it
// also serves as a transient value that is never stored (the editor's preview, imports).
//
// Kind, repetition, unit, style and preset icon are kept as the raw strings that were stored or
// received, unchecked; the typed accessors read an unknown string as their default case and
// leave it in place until they are written.
class Event {
public:
    // Every argument of a new day, in this order, none of them optional to write: build it with
    // designated initialisers, which keep the order and, with the warnings we build with, refuse
    // a missing field. The repetition's parameter and the image are set after construction.
    struct Arguments {
        UUID id;
        std::string name;
        CalendarKind calendarKind;
        Date targetDate;
        std::optional<std::int64_t> lunarMonth;
        std::optional<std::int64_t> lunarDay;
        std::optional<bool> isLeapMonth;
        Recurrence recurrence;
        std::optional<Date> startDate;
        bool reminderEnabled;
        std::int64_t reminderHour;
        std::int64_t reminderMinute;
        std::int64_t reminderAdvanceDays;
        std::string note;
        std::optional<std::string> iconFile;
        std::optional<EventIcon> presetIcon;
        std::optional<std::string> dateTimeZoneID;
        DisplayUnit displayUnit;
        DisplayStyle displayStyle;
        Date createdAt;
        std::optional<Date> deletedAt;
    };

    // Every field at its default but the creation time: a new random id, created at `createdAt`.
    explicit Event(Date createdAt);
    // Every field at its default but the id and the creation time: a day read back from where it
    // was kept, which makes no random id only to replace it.
    Event(const UUID& id, Date createdAt);
    explicit Event(Arguments arguments);

    // The stored fields, in schema order.
    const UUID& id() const { return id_; }
    void setId(const UUID& id) { id_ = id; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& calendarKindRaw() const { return calendarKindRaw_; }
    void setCalendarKindRaw(std::string raw) { calendarKindRaw_ = std::move(raw); }
    // For a lunar day, a Gregorian date inside the lunar year its month and day are counted in.
    Date targetDate() const { return targetDate_; }
    void setTargetDate(Date date) { targetDate_ = date; }
    std::optional<std::int64_t> lunarMonth() const { return lunarMonth_; }
    void setLunarMonth(std::optional<std::int64_t> month) { lunarMonth_ = month; }
    std::optional<std::int64_t> lunarDay() const { return lunarDay_; }
    void setLunarDay(std::optional<std::int64_t> day) { lunarDay_ = day; }
    std::optional<bool> isLeapMonth() const { return isLeapMonth_; }
    void setIsLeapMonth(std::optional<bool> isLeapMonth) { isLeapMonth_ = isLeapMonth; }
    const std::string& recurrenceRaw() const { return recurrenceRaw_; }
    void setRecurrenceRaw(std::string raw);
    // Absent means the progress span starts at the creation date.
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
    // As received: check it with isSafeIconFileName before it becomes part of a path.
    const std::optional<std::string>& iconFile() const { return iconFile_; }
    void setIconFile(std::optional<std::string> fileName) { iconFile_ = std::move(fileName); }
    const std::optional<std::string>& iconImageData() const { return iconImageData_; }
    void setIconImageData(std::optional<std::string> bytes) { iconImageData_ = std::move(bytes); }
    const std::optional<std::string>& dateTimeZoneID() const { return dateTimeZoneID_; }
    void setDateTimeZoneID(std::optional<std::string> identifier) { dateTimeZoneID_ = std::move(identifier); }
    const std::optional<std::string>& presetIconRaw() const { return presetIconRaw_; }
    void setPresetIconRaw(std::optional<std::string> raw) { presetIconRaw_ = std::move(raw); }
    const std::string& displayUnitRaw() const { return displayUnitRaw_; }
    void setDisplayUnitRaw(std::string raw) { displayUnitRaw_ = std::move(raw); }
    const std::string& displayStyleRaw() const { return displayStyleRaw_; }
    void setDisplayStyleRaw(std::string raw) { displayStyleRaw_ = std::move(raw); }
    Date createdAt() const { return createdAt_; }
    void setCreatedAt(Date date) { createdAt_ = date; }
    // Set while the day is in the trash.
    std::optional<Date> deletedAt() const { return deletedAt_; }
    void setDeletedAt(std::optional<Date> date) { deletedAt_ = date; }

    // Typed views of the raw fields.
    CalendarKind calendarKind() const;
    void setCalendarKind(CalendarKind calendarKind);
    // Writing drops any parameter folded into the repetition string.
    Recurrence recurrence() const;
    void setRecurrence(Recurrence recurrence);
    // Written only while the day repeats monthly.
    MonthlyPolicy monthlyPolicy() const;
    void setMonthlyPolicy(MonthlyPolicy policy);
    // Written only while the day repeats yearly.
    LeapDayPolicy leapDayPolicy() const;
    void setLeapDayPolicy(LeapDayPolicy policy);
    // Writing replaces the whole repetition; no rule writes "none".
    std::optional<YearlyWeekdayRule> weekdayRule() const;
    void setWeekdayRule(const std::optional<YearlyWeekdayRule>& rule);
    // Writing replaces the whole repetition; no term writes "none".
    std::optional<SolarTerm> solarTerm() const;
    void setSolarTerm(std::optional<SolarTerm> term);
    DisplayUnit displayUnit() const;
    void setDisplayUnit(DisplayUnit unit);
    DisplayStyle displayStyle() const;
    void setDisplayStyle(DisplayStyle style);
    std::optional<EventIcon> presetIcon() const;
    void setPresetIcon(std::optional<EventIcon> icon);
    // What a tile shows of the day: its preset icon, else the icon of the solar term it repeats
    // on; none leaves the tile to guess from the name.
    std::optional<EventIcon> shownPresetIcon() const;

    // Month, day and leap flag of a lunar day that has both month and day, with year 0 and no
    // era: the year comes from whoever resolves the date.
    std::optional<LunarComponents> lunarComponents() const;
    bool isDeleted() const { return deletedAt_.has_value(); }

    // The day's dates, countdown, progress and labels, read through EventDates. The day's own zone
    // is the one `dateTimeZoneID` names, when the platform knows it; each operation says what
    // stands in for it otherwise. Nothing fails: a missing result is absent.

    // The calendar day `date` has in the day's own zone, as the start of that day in `timeZone`;
    // `date` unchanged without a known own zone or when it is `timeZone`.
    Date calendarDate(Date date, const TimeZone& timeZone) const;
    // What the repetition string says apart from its anchors, as `EventDates::repetitionRule`
    // reads it; kept as the string changes.
    const std::optional<Schedule>& repetitionRule() const { return repetition_; }
    // The solar date the repetition is anchored on: the solar term's day in the target's year,
    // the target's calendar day, or the stored lunar date in the target's lunar year.
    std::optional<Date> dateAnchor(const TimeZone& timeZone) const;
    // The repetition read in `timeZone`, anchored on `dateAnchor`; absent when the repetition
    // string names no date or the anchor does not exist.
    std::optional<Schedule> schedule(const TimeZone& timeZone) const;
    // The next occurrence from `now`'s day on; a day that does not repeat keeps its date, so its
    // countdown counts up once it has passed.
    std::optional<Date> nextDate(Date now, const TimeZone& timeZone) const;
    std::optional<CountdownResult> countdown(Date now, const TimeZone& timeZone) const;
    // The countdown as a sentence, or "支持范围内无下一次".
    std::string sentence(Date now, const TimeZone& timeZone) const;
    // The date of the next occurrence, or "支持范围内无下一次".
    std::string dateLabel(Date now, const TimeZone& timeZone) const;
    // "2025-03-07"; for a lunar day "农历 二月初八 · 2025-03-07", the lunar date of `date` itself.
    std::string dateLabelOn(Date date, const TimeZone& timeZone) const;
    // The way, 0 to 1, from the start of the current span to the next occurrence; absent for the
    // text style.
    std::optional<double> progress(Date now, const TimeZone& timeZone) const;
    // The same toward a given occurrence.
    std::optional<double> progress(Date occurrence, Date now, const TimeZone& timeZone) const;
    // "每月15日", "每年 2 月末", "每年 5 月第二个星期日" …; the day of the month is read in the
    // day's own zone, else in the computer's.
    std::string recurrenceLabel(const TimeZone& systemTimeZone) const;
    // "每月", "每年" …; empty for a day that does not repeat.
    std::string shortRecurrenceLabel() const;

    // One entry per stored field, in field order, for the store's table.
    static const std::array<SchemaAttribute, 22>& schemaMetadata();

private:
    EventDates dates() const;
    // Every change of the repetition string goes through here, so its reading stays its own.
    void storeRecurrenceRaw(std::string raw);

    // What the day list reads for every day on every tick comes first, so that it shares a few
    // cache lines instead of being spread over the whole record.
    UUID id_;
    std::string calendarKindRaw_;
    Date targetDate_;
    std::optional<std::int64_t> lunarMonth_;
    std::optional<std::int64_t> lunarDay_;
    std::optional<bool> isLeapMonth_;
    std::string recurrenceRaw_;
    // `EventDates::repetitionRule(recurrenceRaw_)`, read when the string changes instead of on
    // every tick.
    std::optional<Schedule> repetition_;
    std::optional<Date> startDate_;
    std::optional<std::string> dateTimeZoneID_;
    std::string displayUnitRaw_;
    Date createdAt_;
    std::optional<Date> deletedAt_;
    std::string name_;
    bool reminderEnabled_;
    std::int64_t reminderHour_;
    std::int64_t reminderMinute_;
    std::int64_t reminderAdvanceDays_;
    std::string note_;
    std::optional<std::string> iconFile_;
    std::optional<std::string> iconImageData_;
    std::optional<std::string> presetIconRaw_;
    std::string displayStyleRaw_;
};

// A day held by reference: the lists and snapshots drawn from a set of days point at the days
// themselves. A null reference stands for no day.
using EventReference = std::shared_ptr<const Event>;

}  // namespace kelvo
