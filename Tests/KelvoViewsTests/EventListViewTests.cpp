/*
 * Runs the main window's content against an in-memory set of days and checks the list, the
 * calendar, a day's page, the hero card and the overlays. ShownList stores the days, builds the
 * view inside an overlay host and shows it. A test then clicks, types or changes the router, the
 * store or the view's model, lets the event loop settle, and reads the result back from the
 * widgets, the router or the host's overlay entries. Settling between the two matters, because
 * pages, rows and overlays are checked only after pending events have run. The last test drives
 * the row container alone, without the fixture.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogButton.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Views/Calendar/CalendarDayAgenda.hpp"
#include "Kelvo/Views/Calendar/CalendarDayCell.hpp"
#include "Kelvo/Views/Calendar/EventCalendarView.hpp"
#include "Kelvo/Views/Detail/DetailHeroCard.hpp"
#include "Kelvo/Views/Detail/DetailSelectableText.hpp"
#include "Kelvo/Views/Detail/EventDetailView.hpp"
#include "Kelvo/Views/List/EmptyStates.hpp"
#include "Kelvo/Views/List/EventHeroCard.hpp"
#include "Kelvo/Views/List/EventListRow.hpp"
#include "Kelvo/Views/List/EventListRows.hpp"
#include "Kelvo/Views/List/ListPageView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"
#include "Kelvo/Views/MainWindow/MainTopBar.hpp"
#include "Kelvo/Views/MainWindow/RouterErrorAlert.hpp"
#include "Kelvo/Views/MainWindow/SearchField.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::settle;
using testing::shanghaiDate;

// The main window's content in an overlay host, themed, in Shanghai time, as the application shows it.
struct ShownList : testing::ViewsHarness {
    // The window is a member of the derived type, so it is destroyed before the harness base. The
    // widgets are therefore gone before the store, router and clock they work with.
    QWidget window;
    KOverlayHost* host = nullptr;
    EventListView* view = nullptr;

    // Yearly days three days apart: the default five fall on 6, 9, 12, 15 and 18 March 2026. Names
    // repeat after five, so in a longer list a name does not identify one day.
    explicit ShownList(int days = 5, std::function<void(ViewServices&)> adjust = {}) {
        const char* names[] = {"妈妈生日", "结婚纪念日", "爸爸生日", "去海边", "交房租"};
        for (int index = 0; index < days; ++index) {
            store.add(day(names[index % 5], shanghaiDate(2026, 3, 6 + 3 * index), Recurrence::yearly));
        }
        // Runs after the days are stored and before the view is built, so a test can replace a
        // service the view will use from the start.
        if (adjust) adjust(services);
        KEnv env;
        // A fixed zone keeps dates and titles the same whatever zone the machine is set to.
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        KEnv::install(&window, env);
        view = new EventListView(services);
        host = new KOverlayHost(view);
        presentRouterErrors(view, router);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.resize(900, 700);
        window.show();
        settle();
    }

    ListPageView* page() const { return view->listPage(); }
    std::vector<EventListRow*> rows() const { return page()->rows()->boundRows(); }
    // Finds a day only while a visible row is bound to it, so a day scrolled far away gives null
    // although it is in the list. With repeated names the first match wins.
    EventListRow* row(const std::string& name) const {
        for (EventListRow* candidate : rows()) {
            if (candidate->isVisible() && candidate->day()->name() == name) return candidate;
        }
        return nullptr;
    }
    // Comparing the whole vector checks the number of open overlays as well as their titles.
    std::vector<QString> overlayTitles() const {
        std::vector<QString> titles;
        for (const auto& entry : host->store().entries()) titles.push_back(entry.title);
        return titles;
    }
};

TEST(EventListViewTests, TypingInTheSearchFieldFiltersTheRowsAtOnce) {
    ShownList shown;
    EXPECT_EQ(shown.page()->rows()->days().size(), 5u);
    auto* field = shown.view->findChild<KLineEdit*>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("搜索日子"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("搜索日子"));
    // Typed one character at a time, as an input method commits them.
    for (const QChar character : QStringLiteral("生日")) {
        // The text of the event is what the field inserts; the key code carries no meaning.
        // Sending it straight to the field works without the field having the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
    settle();
    EXPECT_EQ(shown.view->model().search(), QStringLiteral("生日"));
    // Two of the five names contain 生日: 妈妈生日 and 爸爸生日.
    EXPECT_EQ(shown.page()->rows()->days().size(), 2u);
    field->setText(QStringLiteral("没有这个"));
    settle();
    // The filter now matches no name, and the page must say so with its no-results view rather
    // than with the empty state of a list without days.
    EXPECT_EQ(shown.page()->content()->currentWidget(), shown.page()->noResults());
}

TEST(EventListViewTests, ClickingACardOpensTheDayAndTheTopBarHidesItsThreeItems) {
    ShownList shown;
    EventListRow* row = shown.row("结婚纪念日");
    ASSERT_NE(row, nullptr);
    // The click goes to the card's own button, as the row also holds a pin button that does
    // something else.
    QTest::mouseClick(row->cardButton(), Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    settle();
    ASSERT_NE(shown.view->shownPage(), nullptr);
    EXPECT_EQ(shown.view->shownPage()->objectName(), QStringLiteral("detailPage"));
    MainTopBar* bar = shown.view->topBar();
    EXPECT_FALSE(bar->viewModePills()->isVisible());
    EXPECT_FALSE(bar->search()->isVisible());
    EXPECT_FALSE(bar->newDayButton()->isVisible());
    EXPECT_TRUE(bar->settingsButton()->isVisible());

    // Clearing the router's selection is enough to go back: the view follows the router and is not
    // told separately.
    shown.router.setSelectedID(std::nullopt);
    settle();
    EXPECT_EQ(shown.view->shownPage(), shown.page());
    EXPECT_TRUE(bar->search()->isVisible());
}

TEST(EventListViewTests, TheCalendarPillShowsTheMonthWhoseAgendaOpensADayAndTheWayBackReturnsToThatMonth) {
    ShownList shown;
    // Keeps the clock's instant and sets its zone to Shanghai, so that the month opened below does
    // not depend on the machine.
    shown.clock.advance(shown.clock.now(), *TimeZone::named("Asia/Shanghai"), true);
    QTest::mouseClick(shown.view->topBar()->viewModePills()->pills()[1], Qt::LeftButton);
    settle();
    EventCalendarView* calendar = shown.view->calendarView();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->model().title(), QStringLiteral("2026 年 3 月"));
    // Twelve steps lead from March 2026 to March 2027. The occurrence there differs from the
    // stored date, which lets the test tell the two apart in the router.
    for (int step = 0; step < 12; ++step) {
        calendar->nextButton()->click();
        settle();
    }
    ASSERT_EQ(calendar->titleText()->text(), QStringLiteral("2027 年 3 月"));

    CalendarDayCell* ninth = nullptr;
    for (CalendarDayCell* cell : calendar->cells()) {
        // The day number alone is not enough, since the grid can show days of the neighbouring
        // months too.
        if (cell->cell().isInMonth && cell->cell().day == 9) ninth = cell;
    }
    ASSERT_NE(ninth, nullptr);
    QTest::mouseClick(ninth, Qt::LeftButton, {}, QPoint(ninth->width() / 2, ninth->height() / 2));
    settle();
    CalendarDayAgenda* agenda = nullptr;
    // The agenda is not below the main view, so the search goes over the application's visible
    // top-level windows and keeps the first agenda found.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !agenda) agenda = top->findChild<CalendarDayAgenda*>();
    }
    ASSERT_NE(agenda, nullptr) << "the agenda opens in a panel of its own";
    ASSERT_EQ(agenda->rows().size(), 1u);
    QTest::mouseClick(agenda->rows().front(), Qt::LeftButton);
    settle();

    ASSERT_EQ(shown.view->shownPage()->objectName(), QStringLiteral("detailPage"));
    auto* page = qobject_cast<EventDetailView*>(shown.view->shownPage());
    ASSERT_NE(page, nullptr);
    // The day is stored for 9 March 2026; the router must carry the occurrence that was clicked, a
    // year later.
    EXPECT_EQ(shown.router.selectedOccurrence(), shanghaiDate(2027, 3, 9));
    EXPECT_EQ(page->backButton()->text(), QStringLiteral("返回日历"));
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown.router.selectedOccurrence(), std::nullopt);
    // The pointer taken before the page opened is still used here: the calendar is kept while the
    // page is shown, and its month with it.
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->titleText()->text(), QStringLiteral("2027 年 3 月"));
}

TEST(EventListViewTests, ADaysPageShowsItsDayStoredAnewInPlaceWithItsShareDialogOpen) {
    ShownList shown;
    EventListRow* row = shown.row("结婚纪念日");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->cardButton(), Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    settle();
    auto* page = qobject_cast<EventDetailView*>(shown.view->shownPage());
    ASSERT_NE(page, nullptr);
    page->shareButton()->click();
    settle();
    ASSERT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("分享日子")});

    // Another computer renames the day while its page is open.
    auto stored = shown.store.mainContext().fetch(EventEntity::all());
    for (const auto& candidate : stored) {
        // The row is changed in place and keeps its identity, so the open page can recognise it as
        // its own day under a new name.
        if (candidate->get(EventEntity::name) == "结婚纪念日") candidate->set(EventEntity::name, std::string("银婚纪念日"));
    }
    // The page is not touched by the test. The save in the store is what has to reach it.
    shown.store.mainContext().save();
    settle();
    // Comparing pointers tells an updated page from a new one built with the same content.
    EXPECT_EQ(shown.view->shownPage(), page) << "the page is kept";
    EXPECT_EQ(page->hero()->name()->text(), QStringLiteral("银婚纪念日"));
    EXPECT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("分享日子")}) << "and its share dialog";
}

TEST(EventListViewTests, CtrlFGoesToTheSearchFieldAndEscClosesADaysPage) {
    ShownList shown;
    QApplication::setActiveWindow(&shown.window);
    // Without an active window no widget reports the focus, and the checks below would fail for
    // that reason alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    auto* field = shown.view->findChild<KLineEdit*>(QStringLiteral("searchField"));
    field->setText(QStringLiteral("生日"));
    // Takes the focus away from the search field, so that finding it there afterwards proves the
    // shortcut moved it.
    shown.page()->setFocus();
    // Sent to the window and not to the field, since the shortcut has to work wherever the focus
    // is.
    QTest::keyClick(&shown.window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), QStringLiteral("生日")) << "typing replaces the old search";

    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shown.view->shownPage(), shown.page()) << "Esc on the list closes nothing";
    // While 生日 filters the list, 结婚纪念日 has no row. Clearing the field brings it back for row() to
    // find.
    field->clear();
    settle();

    EventListRow* row = shown.row("结婚纪念日");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->cardButton(), Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    settle();
    ASSERT_EQ(shown.view->shownPage()->objectName(), QStringLiteral("detailPage"));
    // Opening the page may leave no widget with the focus, and keyClick needs a target, so the
    // window stands in.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &shown.window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shown.view->shownPage(), shown.page());
    EXPECT_EQ(shown.router.selectedID(), std::nullopt);
}

TEST(EventListViewTests, APinButtonMakesItsDayTheHeroOnTheSoftAccent) {
    ShownList shown;
    EventListRow* row = shown.row("去海边");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->pinButton()->accessibleName(), QStringLiteral("关注这个日子"));
    EXPECT_EQ(row->pinButton()->symbol(), "pin");
    QTest::mouseClick(row->pinButton(), Qt::LeftButton);
    settle();
    EventHeroCard* hero = shown.page()->hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->day()->name(), "去海边");
    // The pinned day moves out of the rows into the hero card, which takes the list from five to
    // four.
    EXPECT_EQ(shown.page()->rows()->days().size(), 4u);
    EXPECT_GE(hero->height(), static_cast<int>(EventHeroCard::minimumHeight));

    const KEnv& env = KEnv::of(hero);
    // The wanted colour is worked out by painting one pixel the same way: the page background
    // first, then the soft accent over it. A translucent accent is thus blended as it is on
    // screen.
    QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
    expected.fill(themeColor(env.theme, ThemeColorSlot::background, env.dark));
    // The painter is a temporary and ends with this statement, so the pixel is finished before it
    // is read.
    QPainter(&expected).fillRect(0, 0, 1, 1, themeColor(env.theme, ThemeColorSlot::accentSoft, env.dark));
    const QImage drawn = shown.window.grab().toImage();
    // A point 4 units below the hero's top edge and halfway along it, away from the corners.
    const QPoint probe = hero->mapTo(&shown.window, QPoint(hero->width() / 2, 4));
    // The grabbed image is in device pixels. At a ratio of 2 the point (450, 100) is read at (900,
    // 200).
    const QColor seen = drawn.pixelColor(probe * drawn.devicePixelRatio());
    const QColor wanted = expected.pixelColor(0, 0);
    // The margin of 3 leaves room for rounding when the colours are blended.
    EXPECT_NEAR(seen.red(), wanted.red(), 3);
    EXPECT_NEAR(seen.green(), wanted.green(), 3);
    EXPECT_NEAR(seen.blue(), wanted.blue(), 3);
}

TEST(EventListViewTests, NewDayOpensTheEditorAndASecondRouteLeavesTheOpenEditorAsItIs) {
    // Declared before the fixture, so it outlives the editor factory that refers to it. The
    // guarded pointer turns null if the field is deleted.
    QPointer<KLineEdit> name;
    ShownList shown(5, [&name](ViewServices& services) {
        services.contents.editor = [&name](const EditorRoute&, const EventReference&) {
            auto* editor = new QWidget;
            auto* layout = new QVBoxLayout(editor);
            // A second call of the factory would point name at a new, empty field, which the text
            // check further down would reveal.
            name = new KLineEdit;
            layout->addWidget(name);
            return editor;
        };
    });
    QTest::mouseClick(shown.view->topBar()->newDayButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown.newDays, 1);
    ASSERT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("日子编辑")});
    // The overlay's id, the route and the typed text are kept to compare with after the second
    // request. An equal title would not show that it is the same overlay.
    const UUID overlay = shown.host->store().entries().front().id;
    const EditorRoute opened = *shown.router.editor();
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("去海边"));

    // Asks for another new day through the service, as a caller other than the top bar's button
    // would, while the editor is open.
    shown.services.newDay();
    settle();
    EXPECT_EQ(shown.router.editor(), opened) << "the new route is dropped";
    ASSERT_EQ(shown.host->store().entries().size(), 1u);
    EXPECT_EQ(shown.host->store().entries().front().id, overlay);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("去海边"));

    // The reverse direction: the overlay is closed at the host, and the router has to follow, or
    // it would still name an editor that is no longer shown.
    shown.host->store().dismiss(overlay);
    settle();
    EXPECT_EQ(shown.router.editor(), std::nullopt) << "closing the editor ends its route";
}

TEST(EventListViewTests, TheEmptyStateInvitesAndTheOverlaysCarryTheirTitles) {
    ShownList shown(0);
    EXPECT_EQ(shown.page()->content()->currentWidget(), shown.page()->emptyState());
    QTest::mouseClick(shown.page()->emptyState()->festivalsButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown.router.showingFestivals());
    EXPECT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("节日库")});
    // Both flags change before events are processed, so one overlay has to give way to the other
    // in a single update.
    shown.router.setShowingFestivals(false);
    shown.router.setShowingTrash(true);
    settle();
    EXPECT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("回收站")});
    shown.router.setShowingTrash(false);
    settle();
    QTest::mouseClick(shown.view->topBar()->settingsButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown.host->store().entries().empty()) << "without the shell's hook the button only fronts the window";
}

TEST(EventListViewTests, ClosingTheBackupAlertClearsItsText) {
    ShownList shown;
    // The model's message is what raises the alert. The button must clear the message as well as
    // close the overlay.
    shown.view->model().setMessage(QStringLiteral("已导出 5 个日子，包含图标与偏好设置。"));
    settle();
    ASSERT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("备份")});
    // The alert's content is looked up in the window the host made for the entry, not below the
    // list view.
    auto* alert = shown.host->store().window(shown.host->store().entries().front().id)->findChild<KAlertContent*>();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_EQ(alert->actions().front()->text(), QStringLiteral("好"));
    alert->actions().front()->click();
    settle();
    EXPECT_EQ(shown.view->model().message(), std::nullopt);
    EXPECT_TRUE(shown.host->store().entries().empty());
}

// The window's root presents the router's errors (the fixture stands in for it); the list adds no
// second alert of its own.
TEST(EventListViewTests, ARouterErrorShowsOneAlert) {
    ShownList shown;
    shown.router.setError(QStringLiteral("这个日子已移除或移入回收站。"));
    settle();
    EXPECT_EQ(shown.overlayTitles(), std::vector<QString>{QStringLiteral("操作未完成")});
}

TEST(EventListViewTests, OnlyTheRowsNearTheViewExistAndTheyAreReboundWhileScrolling) {
    ShownList shown(300);
    EventListRows* rows = shown.page()->rows();
    ASSERT_EQ(rows->days().size(), 300u);
    // The bound has to hold for 300 days in a window 700 high. It limits how many row widgets
    // exist and is not an exact count.
    const std::size_t made = rows->boundRows().size();
    EXPECT_LT(made, 60u);
    // One offset more than there are days: offsets[i] is the top of row i and the last one is the
    // height of the whole list.
    EXPECT_EQ(rows->offsets().size(), 301u);
    EXPECT_EQ(rows->height(), rows->offsets().back());

    QScrollBar* bar = shown.page()->scroll()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    bool lastShown = false;
    for (EventListRow* row : rows->boundRows()) {
        // After the jump to the end, some row must have been bound to the last day.
        if (row->day() == rows->days().back()) lastShown = true;
        const auto index = static_cast<std::size_t>(
            std::find(rows->days().begin(), rows->days().end(), row->day()) - rows->days().begin());
        // A rebound row must also be moved: its position has to be that of the day it shows now.
        EXPECT_EQ(row->y(), rows->offsets()[index]);
    }
    EXPECT_TRUE(lastShown);
    EXPECT_LT(rows->boundRows().size(), 60u);
}

// Pinning moves every row; the row that held the keyboard focus is hidden, and the focus Qt moves
// on scrolls the list while it is being rebound.
TEST(EventListViewTests, HidingTheRowThatHasTheFocusWhileTheRowsAreReboundKeepsEveryRowInPlace) {
    ShownList shown(300);
    shown.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    EventListRows* rows = shown.page()->rows();
    // Later rounds start from a list that already has a hero, so the rows are rebound from a
    // different state.
    for (int round = 0; round < 3; ++round) {
        EventListRow* first = rows->boundRows().front();
        // The focus is set on the very button that is pressed, which is the condition for the row
        // to lose it while the rows move.
        first->pinButton()->setFocus();
        ASSERT_TRUE(first->pinButton()->hasFocus());
        QTest::mouseClick(first->pinButton(), Qt::LeftButton);
        settle();
        for (EventListRow* row : rows->boundRows()) {
            const auto index = static_cast<std::size_t>(
                std::find(rows->days().begin(), rows->days().end(), row->day()) - rows->days().begin());
            // A row left with a day that is no longer listed gives an index equal to the number of
            // days. Its offset is the height of the list and not a row's place.
            ASSERT_LT(index, rows->days().size());
            EXPECT_EQ(row->y(), rows->offsets()[index]);
            EXPECT_TRUE(row->isVisible());
        }
    }
}

// A pin or a save sets the days again: rows of days that did not change move to their new places
// with their cards as they are; every row shows its day, its pin and the moment it is set for.
TEST(EventListViewTests, RowsShowTheirDaysAfterTheDaysAreSetAgain) {
    QWidget window;
    KEnv env;
    env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
    KEnv::install(&window, env);
    auto* rows = new EventListRows({}, &window);
    window.resize(500, 1200);
    // No layout sizes the container here. The height of 1200 is meant to hold all four rows, so
    // that each day can be expected to have one.
    rows->resize(500, 1200);
    window.show();
    const auto made = [](const char* name, int dayOfMonth) {
        return std::make_shared<const Event>(day(name, shanghaiDate(2026, 3, dayOfMonth), Recurrence::yearly));
    };
    const std::vector<EventReference> first{made("甲", 6), made("乙", 9), made("丙", 12), made("丁", 15)};
    const Date march1 = shanghaiDate(2026, 3, 1);
    const auto rowOf = [&](const EventReference& shown) -> EventListRow* {
        for (EventListRow* row : rows->boundRows()) {
            if (row->day() == shown) return row;
        }
        return nullptr;
    };
    // The stage names the step in a failure message, as the same checks run after each call of
    // setDays. A fatal failure leaves only this lambda.
    const auto expectRowsShow = [&](const std::optional<UUID>& pinned, const std::string& stage) {
        ASSERT_EQ(rows->boundRows().size(), rows->days().size()) << stage;
        for (std::size_t index = 0; index < rows->days().size(); ++index) {
            const EventReference& shown = rows->days()[index];
            EventListRow* row = rowOf(shown);
            ASSERT_NE(row, nullptr) << stage << ": " << shown->name();
            EXPECT_TRUE(row->isVisible()) << stage;
            EXPECT_EQ(row->y(), rows->offsets()[index]) << stage;
            EXPECT_EQ(row->card()->nameText()->text().toStdString(), shown->name()) << stage;
            // An empty optional equals no id, so with nothing pinned each row is expected to be
            // unpinned.
            EXPECT_EQ(row->pinned(), pinned == shown->id()) << stage << ": " << shown->name();
        }
    };
    rows->setDays(first, march1, false, std::nullopt);
    settle();
    expectRowsShow(std::nullopt, "first");
    // Remembers the widget for 丙. In the next step its day moves from index 2 to index 1, and the
    // same widget has to move with it.
    EventListRow* third = rowOf(first[2]);

    // The first day pinned leaves the list; the second is pinned as well only in the row's state.
    rows->setDays({first[1], first[2], first[3]}, march1, false, first[1]->id());
    settle();
    expectRowsShow(first[1]->id(), "pinned");
    EXPECT_EQ(rowOf(first[2]), third) << "an unchanged day keeps its row";

    // A shared day is const, so a change means a new object. The copy keeps the id and differs in
    // name, which the row at that place must pick up.
    const auto renamed = std::make_shared<const Event>([&] {
        Event copy = *first[2];
        copy.setName("丙改");
        return copy;
    }());
    rows->setDays({first[1], renamed, first[3]}, march1, false, first[1]->id());
    settle();
    expectRowsShow(first[1]->id(), "renamed");

    const QString before = rowOf(first[3])->card()->dateText()->text();
    // The days stay as they are and the moment moves from 1 to 20 March. 丁 falls on 15 March, so
    // its next date is now in 2027 and the card must be refreshed although its day is unchanged.
    rows->setDays({first[1], renamed, first[3]}, shanghaiDate(2026, 3, 20), false, std::nullopt);
    settle();
    expectRowsShow(std::nullopt, "later");
    EXPECT_NE(rowOf(first[3])->card()->dateText()->text(), before) << "a new moment shows the next date";
}

}  // namespace
}  // namespace kelvo
