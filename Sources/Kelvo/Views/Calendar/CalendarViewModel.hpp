#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Dates/CalendarMonth.hpp"
#include "KelvoCore/Engine/EventCalendarSnapshot.hpp"
#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

// The icon a day shows in the calendar: its preset, else its solar term's, else none (the tile
// then guesses from the name).
std::optional<EventIcon> occurrenceIcon(const Event& event);

// One occurrence as a cell or an agenda row draws its tile and name.
struct CalendarOccurrenceLook {
    QString name;
    std::optional<EventIcon> icon;
    std::optional<std::string> iconFile;
    CalendarKind calendarKind = CalendarKind::solar;

    static CalendarOccurrenceLook of(const Event& event);
    bool operator==(const CalendarOccurrenceLook&) const = default;
};

// One cell of the grid as drawn.
struct CalendarCellModel {
    std::optional<Date> date;
    int day = 1;
    bool isInMonth = false;
    bool isToday = false;
    // The first two occurrences; the count ("5项") only from three on.
    std::vector<CalendarOccurrenceLook> shown;
    QString count;
    // What assistive technology reads and the tooltip shows.
    QString dayLabel;

    // Opens the date's agenda when clicked.
    bool isEnabled() const { return isInMonth && date.has_value(); }
    bool operator==(const CalendarCellModel&) const = default;
};

// The month calendar's texts, cells and navigation for the snapshot the root view hands it, the
// month it keeps through a binding and the clock's zone. Also holds the date whose agenda is open
// and whether the month chooser is open.
class CalendarViewModel : public QObject {
    Q_OBJECT

public:
    CalendarViewModel(ViewServices& services, KBinding<CalendarMonth> month, QObject* parent = nullptr);

    // The search as typed, not trimmed: blanks count as a search.
    void apply(std::shared_ptr<const EventCalendarSnapshot> snapshot, const QString& search);

    const std::shared_ptr<const EventCalendarSnapshot>& snapshot() const { return snapshot_; }
    const QString& search() const { return search_; }
    const KBinding<CalendarMonth>& monthBinding() const { return month_; }
    CalendarMonth month() const { return month_.get(); }

    QString title() const;
    QString titleLabel() const;
    QString summary() const;
    const std::vector<CalendarCellModel>& cells() const { return cells_; }
    int rowCount() const { return static_cast<int>(cells_.size()) / 7; }
    // The snapshot's cell for a date, for its agenda; none when the date is not in the grid.
    const EventCalendarDay* day(Date date) const;

    bool canGoBack() const { return step(-1).has_value(); }
    bool canGoForward() const { return step(1).has_value(); }
    void goBack();
    void goForward();
    // The month of the clock's now in the clock's zone.
    void goToCurrentMonth();

    const std::optional<Date>& selectedDay() const { return selectedDay_; }
    // Opens the date's agenda (only for a date of the month in the grid).
    void selectDay(Date date);
    // Reads true exactly while the agenda of the date at that place of the grid is open; a write of
    // false closes it, of true does nothing. By place, so a cell keeps its binding from month to month.
    KBinding<bool> agendaPresented(std::size_t cell);

    bool choosingMonth() const { return choosingMonth_.get(); }
    KBinding<bool> choosingMonthBinding() const { return choosingMonth_.binding(); }

    // The cell's spoken label, from its date formatted by `dateText`.
    static QString dayLabel(const EventCalendarDay& day, const QString& dateText);

signals:
    // After every apply: texts and cells may have changed.
    void changed();
    void selectedDayChanged();

private:
    std::optional<CalendarMonth> step(int months) const;
    void setSelectedDay(std::optional<Date> date);
    // Closes the agenda when the month or the clock's zone moved since last seen.
    void noteMonthAndZone();
    void rebuildCells();
    QString dateText(Date date);

    ViewServices& services_;
    KBinding<CalendarMonth> month_;
    std::shared_ptr<const EventCalendarSnapshot> snapshot_;
    QString search_;
    bool applied_ = false;
    CalendarMonth seenMonth_;
    std::string seenZone_;
    std::optional<Date> selectedDay_;
    KState<bool> choosingMonth_{false};
    std::vector<CalendarCellModel> cells_;
    // Formatted dates, kept while the application zone stays.
    std::map<double, QString> dateTexts_;
    std::string dateTextsZone_;
};

}  // namespace kelvo
