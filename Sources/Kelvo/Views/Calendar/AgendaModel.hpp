#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "Kelvo/Views/Calendar/CalendarViewModel.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Engine/EventCalendarDay.hpp"

namespace kelvo {

// One occurrence in a date's agenda.
struct AgendaRow {
    CalendarOccurrenceLook look;
    QString recurrence;
    // "查看生日，每年"
    QString accessibleName;
    UUID eventID;
    Date date;
};

// A date's agenda: its title, count and rows, how high its list is, and what a row and the create
// button do. Both close the agenda before they route, so the detail page or the editor opens on a
// calendar without a panel.
class AgendaModel {
public:
    static constexpr qreal rowHeight = 64;
    static constexpr qreal reservedHeight = 180;
    static constexpr qreal minimumListHeight = 50;
    static constexpr qreal maximumListHeight = 280;

    // `day` has a date: only such cells open an agenda.
    AgendaModel(ViewServices& services, EventCalendarDay day, std::function<void()> dismiss);

    // The same date in a newer snapshot.
    void setDay(EventCalendarDay day);
    const EventCalendarDay& day() const { return day_; }

    // "3月5日星期四"
    QString title() const;
    // "2 个日子"
    QString countText() const;
    const std::vector<AgendaRow>& rows() const { return rows_; }
    bool isEmpty() const { return rows_.empty(); }
    // The list's height in the room granted to overlays.
    qreal listHeight(qreal availableHeight) const { return listHeight(availableHeight, static_cast<int>(rows_.size())); }

    void open(std::size_t row);
    void create();

    static qreal listHeight(qreal availableHeight, int rows);

private:
    void makeRows();

    ViewServices& services_;
    EventCalendarDay day_;
    std::function<void()> dismiss_;
    std::vector<AgendaRow> rows_;
};

}  // namespace kelvo
