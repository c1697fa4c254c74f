/*
 * Drives the main window's model through its inputs: the store, clock, defaults, router, guard,
 * conflicts and pins. A test changes an input, calls settle() so that the model's deferred rebuild
 * runs, and then reads model.state(). Between store and model sits EventQuery, which reads the
 * days again on a save or a data change of the clock and counts those reads in generation(). Where
 * a test reads a result without settle(), it relies on that value changing at once, as the router,
 * the defaults and the query do.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::settle;
using testing::shanghaiDate;

// The order of the members matters: query is built on the base's store and clock, and model on the
// base's services and on query. Each is therefore built before what refers to it and destroyed
// after it.
struct ModelHarness : testing::ViewsHarness {
    EventQuery query{store, clock};
    MainWindowModel model{services, query};
};

TEST(MainWindowModelTests, TheStoredModesChooseTheContentAndThePill) {
    struct Case {
        std::optional<std::string> stored;
        MainWindowModel::Content content;
        std::optional<int> pill;
    };
    // An unset mode and an unknown one both show the list, yet they differ in the pill: unset
    // marks pill 0, while "grid" marks none. Folding the two into one default would break the last
    // case.
    for (const Case& c : {Case{std::nullopt, MainWindowModel::Content::list, 0}, Case{"list", MainWindowModel::Content::list, 0},
                          Case{"calendar", MainWindowModel::Content::calendar, 1},
                          Case{"grid", MainWindowModel::Content::list, std::nullopt}}) {
        SCOPED_TRACE(c.stored.value_or("unset"));
        // A new harness for each case keeps a mode stored by the previous one from deciding the
        // "unset" result.
        ModelHarness harness;
        if (c.stored) harness.defaults.set("mainViewMode", DefaultsValue(*c.stored));
        settle();
        EXPECT_EQ(harness.model.state().content, c.content);
        EXPECT_EQ(harness.model.state().viewModePill, c.pill);
    }
    // Text that names no mode and a missing value both fall back to daysAsc, so a damaged setting
    // still sorts.
    EXPECT_EQ(MainWindowModel::sortMode(std::string("bogus")), SortMode::daysAsc);
    EXPECT_EQ(MainWindowModel::sortMode(std::nullopt), SortMode::daysAsc);
    EXPECT_EQ(MainWindowModel::sortMode(std::string("daysDesc")), SortMode::daysDesc);
}

TEST(MainWindowModelTests, ChoosingAPillWritesTheSettingAndTheTabTheRouter) {
    ModelHarness harness;
    // The index is the position of the pill or tab: 1 stands for "calendar" and "past", 0 for
    // "list" and "upcoming". The values are read back without settle(), so a choice has to be
    // written before the call returns.
    harness.model.chooseViewMode(1);
    EXPECT_EQ(harness.defaults.string("mainViewMode"), "calendar");
    harness.model.chooseViewMode(0);
    EXPECT_EQ(harness.defaults.string("mainViewMode"), "list");
    harness.model.chooseTab(1);
    EXPECT_EQ(harness.router.filter(), QStringLiteral("past"));
    harness.model.chooseTab(0);
    EXPECT_EQ(harness.router.filter(), QStringLiteral("upcoming"));
}

TEST(MainWindowModelTests, ADayStoredTwiceIsListedOnceAndTrashedDaysAreKeptApart) {
    ModelHarness harness;
    const Event birthday = day("生日", shanghaiDate(2026, 3, 10));
    // Adding the same Event twice gives two rows with one id. The query has to fold them into one
    // day, and the list built from it then has one row.
    harness.store.add(birthday);
    harness.store.add(birthday);
    Event trashed = day("旧事", shanghaiDate(2026, 3, 1));
    // The mark is set on the row after add() has returned, so it is a further, unsaved change. The
    // explicit save below is what lets the query move the day to trashed().
    harness.store.add(trashed)->set(EventEntity::deletedAt, std::optional<Date>(Date(800'000'000)));
    harness.store.mainContext().save();
    settle();
    ASSERT_EQ(harness.query.events().size(), 1u);
    EXPECT_EQ(harness.query.trashed().size(), 1u);
    EXPECT_EQ(harness.model.state().list.rows.size(), 1u);
}

TEST(MainWindowModelTests, TheDaysAreReadAgainAfterEachSaveAndEachDataChangeOfTheClock) {
    ModelHarness harness;
    // Counting from this start leaves out the reads made while the harness was built.
    const int start = harness.query.generation();
    harness.store.add(day("生日", shanghaiDate(2026, 3, 10)));
    EXPECT_EQ(harness.query.generation(), start + 1);
    EXPECT_EQ(harness.query.events().size(), 1u);
    harness.clock.dataChanged();
    EXPECT_EQ(harness.query.generation(), start + 2);
    harness.store.mainContext().save();
    EXPECT_EQ(harness.query.generation(), start + 2) << "a save without changes reads nothing";
}

TEST(MainWindowModelTests, BannersFollowTheGuardAndTheRepairs) {
    ModelHarness harness;
    EXPECT_EQ(harness.model.state().accountBanner, std::nullopt);
    EXPECT_FALSE(harness.model.state().unsupportedBanner);
    // An empty text is not the same as no text: the banner depends on whether the optional holds a
    // value, so testing the string for emptiness instead would hide it.
    harness.guard.setMessage(QString());
    // Both counts are assigned first and announced once. The 2 groups reappear as the number at
    // the head of the conflict banner, while unsupported only switches its own banner on.
    harness.conflicts.unsupported = 1;
    harness.conflicts.groups = 2;
    harness.conflicts.announce();
    harness.store.add(day("A", shanghaiDate(2026, 3, 6)));
    settle();
    EXPECT_EQ(harness.model.state().accountBanner, QString()) << "an empty message still shows the banner";
    EXPECT_TRUE(harness.model.state().unsupportedBanner);
    EXPECT_EQ(harness.model.state().list.conflictBanner, QStringLiteral("2 个日子在其他设备上有不同版本，需要你来选择"));
}

TEST(MainWindowModelTests, TheDetailPageNeedsADayAndTheTopBarHidesOnlyThen) {
    ModelHarness harness;
    const Event birthday = day("生日", shanghaiDate(2026, 3, 10));
    harness.store.add(birthday);
    // The random id matches no stored day, so the router holds a selection while the content
    // remains the list. The top bar follows the content and not the router, and so keeps its
    // items.
    harness.router.setSelectedID(UUID::random());
    settle();
    EXPECT_EQ(harness.model.state().content, MainWindowModel::Content::list) << "a selection of no day shows the list";
    EXPECT_TRUE(harness.model.state().topBarItems);

    // The chosen occurrence lies a year after the day's own date, 2026-03-10. The state has to
    // carry it separately, because it can't be derived from detailDay.
    harness.router.select(birthday.id(), shanghaiDate(2027, 3, 10));
    settle();
    EXPECT_EQ(harness.model.state().content, MainWindowModel::Content::detail);
    EXPECT_EQ(harness.model.state().detailDay->id(), birthday.id());
    EXPECT_EQ(harness.model.state().occurrence, shanghaiDate(2027, 3, 10));
    EXPECT_FALSE(harness.model.state().topBarItems);

    // The error is a plain assignment, so the rebuild is asked for directly with update(). The
    // birthday is still selected at this point, which is what shows that recovery wins over the
    // detail page.
    harness.store.error = "数据库打不开";
    harness.model.update();
    EXPECT_EQ(harness.model.state().content, MainWindowModel::Content::recovery) << "recovery comes before a selection";
    EXPECT_EQ(harness.model.state().recoveryError, QStringLiteral("数据库打不开"));
    EXPECT_TRUE(harness.model.state().topBarItems);
}

TEST(MainWindowModelTests, ClearingTheSelectionClearsTheOccurrenceButAnotherDayKeepsIt) {
    ModelHarness harness;
    const UUID first = UUID::random();
    // select() sets the id and the occurrence together, whereas setSelectedID() replaces the id
    // alone. The 2027 date therefore outlives the move to another id and goes only when the id is
    // cleared.
    harness.router.select(first, shanghaiDate(2027, 3, 10));
    harness.router.setSelectedID(UUID::random());
    EXPECT_EQ(harness.router.selectedOccurrence(), shanghaiDate(2027, 3, 10));
    harness.router.setSelectedID(std::nullopt);
    EXPECT_EQ(harness.router.selectedOccurrence(), std::nullopt);
}

TEST(MainWindowModelTests, InputsOfOneTurnRebuildOnceAndOnlyTheDaysPinOrClockMakeANewSnapshot) {
    ModelHarness harness;
    harness.store.add(day("A", shanghaiDate(2026, 3, 6)));
    const Event b = day("B", shanghaiDate(2026, 3, 8));
    harness.store.add(b);
    settle();
    // The spy starts after the first settle(), so the rebuild caused by adding the two days is not
    // counted.
    QSignalSpy rebuilt(&harness.model, &MainWindowModel::changed);
    // Snapshots are compared by address: the same pointer means the rows were filtered again,
    // another one that the snapshot was built again.
    const EventListSnapshot* snapshot = harness.model.snapshot();
    harness.model.setSearch(QStringLiteral("A"));
    harness.router.setFilter(QStringLiteral("past"));
    // The filter goes to "past" and back within one turn, so the rebuild sees just the final
    // values, search "A" and tab "upcoming". Three inputs give one signal and one row.
    harness.router.setFilter(QStringLiteral("upcoming"));
    settle();
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(harness.model.snapshot(), snapshot) << "search and tab only filter the snapshot again";
    EXPECT_EQ(harness.model.state().list.rows.size(), 1u);

    harness.pins.set(b.id());
    settle();
    EXPECT_NE(harness.model.snapshot(), snapshot);
    snapshot = harness.model.snapshot();
    // The sort order is an input of the snapshot as well, so changing it replaces the snapshot
    // just as the pin did.
    harness.defaults.set("sortMode", DefaultsValue(std::string("daysDesc")));
    settle();
    EXPECT_NE(harness.model.snapshot(), snapshot);
}

TEST(MainWindowModelTests, TheCalendarKeepsItsMonthAcrossContentsAndIsGivenNoPin) {
    ModelHarness harness;
    // 23:30 on 31 March in UTC, the clock's zone here, is already April in Shanghai, the application's.
    harness.clock.advance(shanghaiDate(2026, 4, 1, 7).addingTimeInterval(1800), TimeZone::utc(), true);
    // The month is taken when a model is built, so a second model is made after the clock has
    // moved. 7:00 on 1 April plus 1800 seconds is 7:30 in Shanghai, which gives April where UTC
    // would give March.
    MainWindowModel model{harness.services, harness.query};
    EXPECT_EQ(model.calendarMonth(), *CalendarMonth::make(2026, 4)) << "the first month is read in the application's zone";

    harness.store.add(day("A", shanghaiDate(2026, 3, 20, 12)));
    // Both days fall on the same noon, so nothing but the pin could put B before A.
    const Event pinned = day("B", shanghaiDate(2026, 3, 20, 12));
    harness.store.add(pinned);
    harness.pins.set(pinned.id());
    harness.defaults.set("mainViewMode", DefaultsValue(std::string("calendar")));
    QSignalSpy monthChanges(&model, &MainWindowModel::calendarMonthChanged);
    model.setCalendarMonth(*CalendarMonth::make(2026, 3));
    settle();
    ASSERT_NE(model.state().calendar, nullptr);
    EXPECT_EQ(model.state().calendar->eventCount(), 2);
    EXPECT_EQ(model.state().calendar->occurrences().front().event->name(), "A") << "a pin does not reorder the calendar";

    model.setSearch(QStringLiteral("B"));
    settle();
    EXPECT_EQ(model.state().calendar->eventCount(), 1);

    // Leaving the calendar drops its state to null. The month and the search have to live in the
    // model itself, or returning to the calendar would lose them.
    harness.defaults.set("mainViewMode", DefaultsValue(std::string("list")));
    settle();
    EXPECT_EQ(model.state().calendar, nullptr);
    harness.defaults.set("mainViewMode", DefaultsValue(std::string("calendar")));
    settle();
    EXPECT_EQ(model.calendarMonth(), *CalendarMonth::make(2026, 3)) << "switching contents keeps the month";
    EXPECT_EQ(model.state().calendar->eventCount(), 1) << "and the search";
    // The count of 2 is this call plus the first move to March; switching contents in between must
    // announce nothing.
    model.setCalendarMonth(*CalendarMonth::make(2026, 3));
    EXPECT_EQ(monthChanges.count(), 2) << "setting the same month is still announced";
}

TEST(MainWindowModelTests, AnOpenEditorIsNeverReplacedByANewRoute) {
    // Two default-made routes have to compare unequal, or `another` would count as the open route
    // and give none instead of keepOpen.
    const EditorRoute open;
    const EditorRoute another;
    using Change = MainWindowModel::EditorChange;
    // The first argument is the route being shown, the second the one now asked for.
    EXPECT_EQ(MainWindowModel::editorChange(std::nullopt, open), Change::open);
    EXPECT_EQ(MainWindowModel::editorChange(open, open), Change::none);
    EXPECT_EQ(MainWindowModel::editorChange(open, another), Change::keepOpen);
    EXPECT_EQ(MainWindowModel::editorChange(open, std::nullopt), Change::close);
    EXPECT_EQ(MainWindowModel::editorChange(std::nullopt, std::nullopt), Change::none);
}

}  // namespace
}  // namespace kelvo
