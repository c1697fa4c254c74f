/*
 * Turns one calendar day into the agenda's rows and texts, and carries out the choices made there.
 * makeRows() derives the rows from day_ and must run after each change of it, because open() takes
 * an index into those rows.
 */
#include "Kelvo/Views/Calendar/AgendaModel.hpp"

#include <algorithm>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/Calendar/CalendarTexts.hpp"

namespace kelvo {

AgendaModel::AgendaModel(ViewServices& services, EventCalendarDay day, std::function<void()> dismiss)
    : services_(services), day_(std::move(day)), dismiss_(std::move(dismiss)) {
    makeRows();
}

void AgendaModel::setDay(EventCalendarDay day) {
    day_ = std::move(day);
    makeRows();
}

void AgendaModel::makeRows() {
    rows_.clear();
    // As the day's page reads it: a day without a zone of its own repeats in the computer's zone.
    const TimeZone zone = TimeZone::system();
    rows_.reserve(day_.occurrences.size());
    for (const EventOccurrence& occurrence : day_.occurrences) {
        const Event& event = *occurrence.event;
        AgendaRow row{CalendarOccurrenceLook::of(event), QString::fromStdString(event.recurrenceLabel(zone)), {},
                      event.id(), occurrence.date};
        row.accessibleName = CalendarTexts::agendaRowLabel(row.look.name, row.recurrence);
        rows_.push_back(std::move(row));
    }
}

QString AgendaModel::title() const {
    if (!day_.date) return {};
    const DateFormatStyle style = AppTimeZone::dateStyle(DateFormatStyle::DateStyle::omitted,
                                                         DateFormatStyle::TimeStyle::omitted, services_.defaults);
    return QString::fromStdString(style.skeleton("MMMdEEEE").format(*day_.date));
}

QString AgendaModel::countText() const { return CalendarTexts::agendaCount(static_cast<int>(day_.occurrences.size())); }

void AgendaModel::open(std::size_t row) {
    if (row >= rows_.size()) return;
    // Closing may delete the agenda and this model with it.
    AppRouter& router = services_.router;
    // Copied to the stack because the model may be gone after dismiss(); nothing below that call
    // may read a member.
    const AgendaRow chosen = rows_[row];
    // Calling the member directly could destroy the function object while it runs.
    const std::function<void()> dismiss = dismiss_;
    dismiss();
    router.select(chosen.eventID, chosen.date);
}

void AgendaModel::create() {
    // As in open(), whatever is needed after dismiss() is taken out of the model first.
    AppRouter& router = services_.router;
    const std::optional<Date> date = day_.date;
    const std::function<void()> dismiss = dismiss_;
    dismiss();
    router.create(date);
}

qreal AgendaModel::listHeight(qreal availableHeight, int rows) {
    // With 400 available the room is 220, so 2 rows take 128 and 5 rows are held to 220. With 600
    // it stops at 280, and with 200 it is raised to 50, less than one row.
    const qreal room = std::clamp(availableHeight - reservedHeight, minimumListHeight, maximumListHeight);
    return std::min(room, rowHeight * rows);
}

}  // namespace kelvo
