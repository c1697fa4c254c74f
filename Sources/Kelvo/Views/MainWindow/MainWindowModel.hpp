#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "Kelvo/Views/List/ListPageModel.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Dates/CalendarMonth.hpp"
#include "KelvoCore/Engine/EventCalendarSnapshot.hpp"
#include "KelvoCore/Model/SortMode.hpp"

namespace kelvo {

// The rules of the main window's root: its banners, which content it shows, what the top bar
// offers, and the list page. Every input marks it dirty; it is worked out again once per turn of
// the event loop. The snapshot of the days is made again only when the days, the sort mode, the
// clock's instant or zone or the pin change; a new search or tab only filters it again. The
// calendar's month snapshot is made again when the days, the month, the search or the clock change.
class MainWindowModel : public QObject {
    Q_OBJECT

public:
    enum class Content { recovery, detail, list, calendar };

    struct State {
        std::optional<QString> accountBanner;
        bool unsupportedBanner = false;
        Content content = Content::list;
        QString recoveryError;
        EventReference detailDay;
        std::optional<Date> occurrence;
        // The view-mode pills, the search field and "新建日子"; hidden exactly while the detail page shows.
        bool topBarItems = true;
        // 0 "list", 1 "calendar", none for any other stored mode.
        std::optional<int> viewModePill;
        ListPage list;
        // The shown month of the days, with the search, in the clock's zone; only for the calendar.
        std::shared_ptr<const EventCalendarSnapshot> calendar;
    };

    // What becomes of the editor's overlay when the router's route changes.
    enum class EditorChange { none, open, close, keepOpen };

    MainWindowModel(ViewServices& services, EventQuery& query, QObject* parent = nullptr);

    const State& state() const { return state_; }
    const EventListSnapshot* snapshot() const { return snapshot_.get(); }
    // Rebuilds now instead of on the next turn.
    void update();

    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);
    bool showingConflicts() const { return showingConflicts_; }
    void setShowingConflicts(bool showing);
    bool showingDuplicates() const { return showingDuplicates_; }
    void setShowingDuplicates(bool showing);
    // The calendar's month: at first the month of now in the application's zone, then kept for as
    // long as the window lives, whichever content shows.
    const CalendarMonth& calendarMonth() const { return calendarMonth_; }
    void setCalendarMonth(const CalendarMonth& month);

    // Writes "mainViewMode" for the pill at `index`.
    void chooseViewMode(int index);
    // Sets the router's tab for the pill at `index`.
    void chooseTab(int index);

    static SortMode sortMode(const std::optional<std::string>& stored);
    static std::optional<int> viewModePill(const std::optional<std::string>& stored);
    // An open editor is never replaced: a new route while one is open keeps the open one.
    static EditorChange editorChange(const std::optional<EditorRoute>& open, const std::optional<EditorRoute>& requested);

signals:
    void changed();
    void messageChanged();
    void showingConflictsChanged();
    void showingDuplicatesChanged();
    void calendarMonthChanged();

private:
    void markDirty();
    void refreshSnapshot(SortMode mode, const TimeZone& timeZone);
    void refreshCalendar();

    ViewServices& services_;
    EventQuery& query_;
    State state_;
    QString search_;
    std::optional<QString> message_;
    bool showingConflicts_ = false;
    bool showingDuplicates_ = false;
    bool dirty_ = false;
    CalendarMonth calendarMonth_;

    struct SnapshotKey {
        int generation;
        SortMode mode;
        Date now;
        std::string zone;
        std::optional<UUID> pinnedID;
        bool operator==(const SnapshotKey&) const = default;
    };
    std::optional<SnapshotKey> snapshotKey_;
    std::unique_ptr<EventListSnapshot> snapshot_;

    struct CalendarKey {
        int generation;
        CalendarMonth month;
        QString search;
        Date now;
        std::string zone;
        bool operator==(const CalendarKey&) const = default;
    };
    std::optional<CalendarKey> calendarKey_;
    std::shared_ptr<const EventCalendarSnapshot> calendar_;
};

}  // namespace kelvo
