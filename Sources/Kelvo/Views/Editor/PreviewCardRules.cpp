/*
 * Turns a draft into what the preview card shows, without touching any widget. The draft's date is
 * resolved first; if that works, previewEvent builds a temporary day from it, and that day's own
 * logic finds the next occurrence, so the preview counts by the same rules as an Event does. The
 * current time is passed in and the time zone comes from the model's services.
 */
#include "Kelvo/Views/Editor/PreviewCardRules.hpp"

#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

Event previewEvent(const EditorModel& model, Date date, Date now) {
    const EventDraft& draft = model.draft();
    const TimeZone zone = model.services().timeZone();
    Event event(Event::Arguments{
        .id = UUID::random(),
        .name = draft.name(),
        .calendarKind = draft.calendarKind(),
        .targetDate = date,
        .lunarMonth = draft.lunarMonth(),
        .lunarDay = draft.lunarDay(),
        .isLeapMonth = draft.isLeapMonth(),
        .recurrence = draft.recurrence(),
        .startDate = draft.startDate(),
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = "",
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = std::nullopt,
        .displayUnit = draft.displayUnit(),
        .displayStyle = draft.displayStyle(),
        .createdAt = model.event() ? model.event()->get(EventEntity::createdAt) : now,
        .deletedAt = std::nullopt,
    });
    // Rules go in only where the draft's repetition uses them: a weekday rule left over from an
    // earlier choice does not reach the event once the repetition is no longer yearlyWeekday.
    if (draft.showsLeapDayPolicy(zone)) event.setLeapDayPolicy(draft.leapDayPolicy());
    event.setMonthlyPolicy(draft.effectiveMonthlyPolicy(zone));
    if (draft.recurrence() == Recurrence::yearlyWeekday) event.setWeekdayRule(draft.weekdayRule());
    if (draft.recurrence() == Recurrence::solarTerm) event.setSolarTerm(draft.solarTerm());
    return event;
}

PreviewCardContent PreviewCardContent::make(const EditorModel& model, Date now) {
    const EventDraft& draft = model.draft();
    const TimeZone zone = model.services().timeZone();
    PreviewCardContent content;
    content.name = draft.name().empty() ? std::string(unnamed) : draft.name();
    const auto date = draft.resolvedDate(now, zone);
    // The name is already filled in, so a draft without a usable date still shows it, with an
    // empty countdown.
    if (!date) return content;

    Event event = previewEvent(model, *date, now);
    std::string nextDate(noNextDate);
    // A date that resolves may still have no next occurrence; the countdown is then built all the
    // same and keeps the note set above.
    if (const auto next = event.nextDate(now, zone)) {
        const DateFormatStyle style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted,
                                    "zh_CN", DateEngine::gregorianCalendar(zone), zone);
        nextDate = style.format(*next);
    }
    std::optional<std::string> lunarDate;
    if (draft.calendarKind() == CalendarKind::lunar) {
        // Describes the resolved date, not the next occurrence, so for a repeating day the two
        // lines can name different days.
        lunarDate = DateEngine::lunarDescription(DateEngine::lunarComponents(*date, zone));
    }
    const bool numberBadge = draft.displayStyle() == DisplayStyle::text;
    // Moves the event away, so everything asked of it has to come before this line.
    content.countdown = PreviewCountdown{std::move(event), numberBadge, std::move(nextDate), std::move(lunarDate)};
    return content;
}

}  // namespace kelvo
