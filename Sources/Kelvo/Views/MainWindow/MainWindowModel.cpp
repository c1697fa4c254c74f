/*
 * Gathers what the services report into one State value for the window to draw. Service signals
 * only set a flag and queue a zero timer; update() then builds a fresh State, chooses its content
 * and emits changed(). The list and calendar snapshots are each kept beside a key of the inputs
 * they were built from, and reused while that key compares equal. The message and the two showing
 * flags stay outside State and have signals of their own.
 */
#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"

#include <QTimer>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"

namespace kelvo {
namespace {

constexpr const char* sortModeKey = "sortMode";
constexpr const char* viewModeKey = "mainViewMode";

}  // namespace

MainWindowModel::MainWindowModel(ViewServices& services, EventQuery& query, QObject* parent)
    : QObject(parent),
      services_(services),
      query_(query),
      calendarMonth_(CalendarMonth::containing(services.clock.now(), AppTimeZone::current(services.defaults))) {
    // The update() that ends this constructor fills the state at once, so state() can be read
    // before the event loop has turned.
    AppRouter& router = services_.router;
    for (auto signal : {&AppRouter::selectedIDChanged, &AppRouter::selectedOccurrenceChanged, &AppRouter::filterChanged}) {
        connect(&router, signal, this, &MainWindowModel::markDirty);
    }
    // Clearing the selection, by any part of the window, clears the occurrence picked with it.
    connect(&router, &AppRouter::selectedIDChanged, this, [&router] {
        // The rebuild waits for the next turn, so it sees the selection and its occurrence cleared
        // together, whichever slot runs first.
        if (!router.selectedID()) router.setSelectedOccurrence(std::nullopt);
    });
    connect(&query_, &EventQuery::changed, this, &MainWindowModel::markDirty);
    connect(&services_.clock, &AppClock::nowChanged, this, &MainWindowModel::markDirty);
    connect(&services_.pins, &ViewPins::pinnedIDChanged, this, &MainWindowModel::markDirty);
    connect(&services_.conflicts, &ViewConflicts::changed, this, &MainWindowModel::markDirty);
    connect(&services_.guard, &ViewWriteGuard::identityCheckMessageChanged, this, &MainWindowModel::markDirty);
    connect(&services_.defaults, &UserDefaults::didChange, this, &MainWindowModel::markDirty);
    update();
}

void MainWindowModel::markDirty() {
    // In a burst of signals the first one queues the timer and the others stop here.
    if (dirty_) return;
    dirty_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct update() in between has already cleared the flag, and this timer then has
        // nothing left to do.
        if (dirty_) update();
    });
}

void MainWindowModel::refreshSnapshot(SortMode mode, const TimeZone& timeZone) {
    // The generation stands in for the events themselves, so they need no comparing. The snapshot
    // below is built from the instant and pin held in this key, which keeps the two in step.
    SnapshotKey key{query_.generation(), mode, services_.clock.now(), timeZone.identifier(), services_.pins.pinnedID()};
    if (snapshot_ && snapshotKey_ == key) return;
    // This frees the previous snapshot, so a pointer taken from snapshot() must not be kept across
    // an update.
    snapshot_ = std::make_unique<EventListSnapshot>(query_.events(), mode, key.now, timeZone, key.pinnedID);
    // The key is stored last: if building throws, the old snapshot still sits beside its own key.
    snapshotKey_ = std::move(key);
}

void MainWindowModel::refreshCalendar() {
    const AppClock& clock = services_.clock;
    // The zone here is the clock's, while the list is given the application's zone from the
    // defaults.
    CalendarKey key{query_.generation(), calendarMonth_, search_, clock.now(), clock.timeZone().identifier()};
    if (calendar_ && calendarKey_ == key) return;
    // The calendar shows no hero, so it is given no pin.
    calendar_ = std::make_shared<const EventCalendarSnapshot>(query_.events(), calendarMonth_, search_.toStdString(),
                                                              key.now, clock.timeZone(), std::nullopt);
    calendarKey_ = std::move(key);
}

void MainWindowModel::update() {
    // Cleared before any input is read, so a change signalled during the work queues another turn
    // instead of being lost.
    dirty_ = false;
    const AppRouter& router = services_.router;
    State next;
    if (auto message = services_.guard.identityCheckMessage()) next.accountBanner = *message;
    next.unsupportedBanner = services_.conflicts.unsupportedCount() >= 1;
    const std::optional<std::string> viewMode = services_.defaults.string(viewModeKey);
    next.viewModePill = viewModePill(viewMode);

    EventReference selected;
    if (router.selectedID()) {
        // A selected id that no queried day carries leaves `selected` null. The list or calendar
        // then shows, and the router's selection is left as it is.
        for (const EventReference& day : query_.events()) {
            if (day->id() == *router.selectedID()) {
                selected = day;
                break;
            }
        }
    }
    // The order is the precedence: a startup error hides even a selected day, and a selected day
    // hides the list and the calendar.
    if (auto error = services_.store.startupError()) {
        next.content = Content::recovery;
        next.recoveryError = QString::fromStdString(*error);
    } else if (selected) {
        next.content = Content::detail;
        next.detailDay = selected;
        next.occurrence = router.selectedOccurrence();
    } else if (viewMode != std::optional<std::string>("calendar")) {
        next.content = Content::list;
        const TimeZone timeZone = AppTimeZone::current(services_.defaults);
        // After this call snapshot_ is never null, which the pointer passed on below relies on.
        refreshSnapshot(sortMode(services_.defaults.string(sortModeKey)), timeZone);
        next.list = ListPageModel::make({.snapshot = snapshot_.get(),
                                         .hasEvents = !query_.events().empty(),
                                         .filter = router.filter(),
                                         .search = search_,
                                         .conflictGroups = services_.conflicts.groupCount(),
                                         .duplicateGroups = services_.conflicts.duplicateGroupCount(),
                                         .now = services_.clock.now(),
                                         .timeZone = timeZone});
    } else {
        next.content = Content::calendar;
        refreshCalendar();
        // The pointer is shared, so a copied State keeps its month alive after calendar_ moves on
        // to another.
        next.calendar = calendar_;
    }
    next.topBarItems = next.content != Content::detail;
    // The state is replaced whole before the signal, so listeners read the new one. The signal
    // goes out even when nothing differs.
    state_ = std::move(next);
    emit changed();
}

void MainWindowModel::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    markDirty();
}

void MainWindowModel::setMessage(std::optional<QString> message) {
    // The message is no part of State, so setting it causes no rebuild.
    message_ = std::move(message);
    emit messageChanged();
}

void MainWindowModel::setShowingConflicts(bool showing) {
    showingConflicts_ = showing;
    emit showingConflictsChanged();
}

void MainWindowModel::setShowingDuplicates(bool showing) {
    showingDuplicates_ = showing;
    emit showingDuplicatesChanged();
}

void MainWindowModel::setCalendarMonth(const CalendarMonth& month) {
    if (month == calendarMonth_) {
        // Choosing the month already shown still notifies listeners, but nothing needs rebuilding.
        emit calendarMonthChanged();
        return;
    }
    calendarMonth_ = month;
    emit calendarMonthChanged();
    markDirty();
}

void MainWindowModel::chooseViewMode(int index) {
    // Any index but 0 means the calendar. The state follows only when the defaults report the
    // change and markDirty runs.
    services_.defaults.set(viewModeKey, DefaultsValue(std::string(index == 0 ? "list" : "calendar")));
}

void MainWindowModel::chooseTab(int index) {
    services_.router.setFilter(index == 0 ? QStringLiteral("upcoming") : QStringLiteral("past"));
}

SortMode MainWindowModel::sortMode(const std::optional<std::string>& stored) {
    if (stored) {
        // A stored text that names no sort mode falls through to the same default as no stored
        // text.
        if (auto mode = SortMode::fromRawValue(*stored)) return *mode;
    }
    return SortMode::daysAsc;
}

std::optional<int> MainWindowModel::viewModePill(const std::optional<std::string>& stored) {
    // Nothing stored counts as "list" and gives 0. A stored "grid" gives none, although update()
    // shows the list for it.
    const std::string mode = stored.value_or("list");
    if (mode == "list") return 0;
    if (mode == "calendar") return 1;
    return std::nullopt;
}

MainWindowModel::EditorChange MainWindowModel::editorChange(const std::optional<EditorRoute>& open,
                                                            const std::optional<EditorRoute>& requested) {
    if (!requested) return open ? EditorChange::close : EditorChange::none;
    if (!open) return EditorChange::open;
    // Routes are compared by id alone. With A open, a request for A changes nothing and a request
    // for B gives keepOpen.
    return open->id == requested->id ? EditorChange::none : EditorChange::keepOpen;
}

}  // namespace kelvo
