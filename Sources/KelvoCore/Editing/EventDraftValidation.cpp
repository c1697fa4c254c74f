/*
 * Checks a draft's fields and, once they pass, writes them to an event. The check returns the text
 * of the first rule that fails, or nullopt when none does, so the order of the tests decides which
 * message appears. Applying a draft repeats that check with the same moment and zone and throws
 * before the first setter runs, so a rejected draft leaves the event as it was.
 */
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Model/ReminderBounds.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Compared with a character count, not bytes. The message for a name that is too long spells out
// the same number, so change both together.
constexpr std::size_t maximumNameLength = 120;

std::string trimmedName(const std::string& name) {
    return unicode::trimming(name, unicode::WhitespaceSet::whitespacesAndNewlines);
}

}  // namespace

std::optional<std::string> EventDraft::validationMessage(Date now, const TimeZone& timeZone) const {
    const std::string outOfRange(EventDateRange::message);
    const std::string mismatchedRecurrence = "请选择与历法匹配的重复方式";

    if (trimmedName(name_).empty()) return "请为这个日子起个名字";
    // Counted as typed: blanks that trimming would drop still count.
    if (unicode::characterCount(name_) > maximumNameLength) return "名称最多 120 个字";
    if (calendarKind_ == CalendarKind::lunar) {
        if (!recurrence_.availableForLunar()) return mismatchedRecurrence;
        // Only a lunar day that does not repeat is tied to its lunar year, so a repeating one
        // skips this test.
        if (recurrence_ == Recurrence::none && lunarSolarYear_ > EventDateRange::maximumYear) return outOfRange;
    } else {
        if (recurrence_ == Recurrence::lunarYearly) return mismatchedRecurrence;
        if (recurrence_ == Recurrence::yearlyWeekday && !weekdayRule_.isValid()) return "请选择有效的月份、周次和星期";
        if (!EventDateRange::contains(solarDate_, timeZone)) return outOfRange;
    }
    if (startDate_ && !EventDateRange::contains(*startDate_, timeZone)) return outOfRange;
    // Runs before the resolved date is tested, so a date that exists but lies outside the range
    // gets the range message. Having no date here is no failure yet; the next step deals with
    // that.
    if (const auto date = unboundedDate(now, timeZone); date && !EventDateRange::contains(*date, timeZone)) {
        return outOfRange;
    }
    const auto resolved = resolvedDate(now, timeZone);
    if (!resolved) {
        return recurrence_ == Recurrence::solarTerm ? "节气日期支持 1900–2100 年，请调整日期范围"
                                                    : "这一年没有所选农历日期，请调整月份、日期或闰月";
    }
    // Counts whole days in the given zone: a start on the target day gives 0 and is refused, the
    // day before gives 1 and passes. The text style skips this because applying it stores no start
    // date.
    if (startDate_ && displayStyle_ != DisplayStyle::text &&
        DateEngine::daysBetween(*startDate_, *resolved, timeZone) < 1) {
        return "起始日期需要早于到期日期";
    }
    if (!ReminderBounds::contains(reminderHour_, reminderMinute_, reminderAdvanceDays_)) {
        return "提醒时间无效";
    }
    return std::nullopt;
}

void EventDraft::apply(Event& event, Date now, const TimeZone& timeZone) const {
    if (const auto message = validationMessage(now, timeZone)) throw EventValidationError(*message);
    const auto resolved = resolvedDate(now, timeZone);
    if (!resolved) throw EventValidationError("日期无效");

    const bool isLunar = calendarKind_ == CalendarKind::lunar;
    event.setName(trimmedName(name_));
    event.setCalendarKind(calendarKind_);
    // A yearly-weekday day keeps its reference date, and an edited lunar-yearly day the anchor it
    // was opened with; everything else stores the date it resolves to.
    const bool keepsSolarDate =
        recurrence_ == Recurrence::yearlyWeekday ||
        (isLunar && recurrence_ == Recurrence::lunarYearly && sourceSnapshot_ &&
         EventDateRange::contains(solarDate_, timeZone));
    // The start of day is taken in the same zone whose identifier is stored next, so the two must
    // stay in step.
    event.setTargetDate(keepsSolarDate ? DateEngine::gregorianCalendar(timeZone).startOfDay(solarDate_) : *resolved);
    event.setDateTimeZoneID(timeZone.identifier());

    event.setRecurrence(recurrence_);
    // Policies, weekday rule and solar term are written only when they apply; otherwise the event
    // keeps the values it had. The lunar fields below differ: they are cleared for a day that is
    // not lunar.
    if (showsLeapDayPolicy(timeZone)) event.setLeapDayPolicy(leapDayPolicy_);
    if (recurrence_ == Recurrence::monthly) {
        event.setMonthlyPolicy(effectiveMonthlyPolicy(timeZone));
    } else if (recurrence_ == Recurrence::yearlyWeekday) {
        event.setWeekdayRule(weekdayRule_);
    } else if (recurrence_ == Recurrence::solarTerm) {
        event.setSolarTerm(solarTerm_);
    }

    event.setLunarMonth(isLunar ? std::optional(lunarMonth_) : std::nullopt);
    event.setLunarDay(isLunar ? std::optional(lunarDay_) : std::nullopt);
    event.setIsLeapMonth(isLunar ? std::optional(isLeapMonth_) : std::nullopt);
    event.setStartDate(displayStyle_ != DisplayStyle::text ? startDate_ : std::nullopt);

    event.setReminderEnabled(reminderEnabled_);
    event.setReminderHour(reminderHour_);
    event.setReminderMinute(reminderMinute_);
    event.setReminderAdvanceDays(reminderAdvanceDays_);
    event.setNote(note_);
    event.setIconFile(iconFile_);
    event.setPresetIcon(presetIcon_);
    event.setDisplayUnit(displayUnit_);
    event.setDisplayStyle(displayStyle_);
}

}  // namespace kelvo
