/*
 * Drives a real EventCalendarView in a shown window by clicks, keys and month writes, then checks
 * what the cells, the overlays and the router hold. A date click opens an agenda in an overlay;
 * from there a row hands its day to the router and the create button opens the editor. The month
 * value is shared: the navigation and the chooser write it, and the window answers a write with a
 * fresh snapshot. Queued work has to run before results are read, so settle() follows nearly each
 * action.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "CalendarFixtures.hpp"
#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Calendar/CalendarDayAgenda.hpp"
#include "Kelvo/Views/Calendar/CalendarDayCell.hpp"
#include "Kelvo/Views/Calendar/CalendarMonthChooser.hpp"
#include "Kelvo/Views/Calendar/EventCalendarView.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::monthOf;
using testing::settle;
using testing::shanghaiDate;

// The calendar in a window under an overlay host, fed as the root feeds it: a new snapshot after
// every write of the month.
struct CalendarWindow : testing::CalendarFixture {
    // Declared here, the window is destroyed before the members of the CalendarFixture base, so
    // its widgets are gone before the harness and the month they use.
    QWidget window;
    EventCalendarView* view = nullptr;
    KOverlayHost* host = nullptr;

    // Fills the fixture first, then builds the view, applies a snapshot and shows the window. The
    // height is a parameter because it decides how much room the cells get.
    explicit CalendarWindow(int height = 700) {
        // Both days fall on 5 March 2026: the birthday by its yearly rule from 2020, the trip by
        // its own date. The tests rely on the fifth holding two days and the other dates of March
        // none.
        add(day("生日", shanghaiDate(2020, 3, 5), Recurrence::yearly));
        add(day("旅行", shanghaiDate(2026, 3, 5)));
        KEnv env;
        // The zone is fixed to that of the fixture's dates, so a date does not shift with the zone
        // of the machine running the tests.
        env.timeZone = [] { return testing::shanghaiZone(); };
        KEnv::install(&window, env);
        view = new EventCalendarView(harness.services, month.binding());
        month.binding().onChange(&window, [this] { view->apply(snapshot(), {}); });
        // The callback above runs on later writes of the month, so the first snapshot has to be
        // applied by hand.
        view->apply(snapshot(), {});
        host = new KOverlayHost(view);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.resize(900, height);
        window.show();
        settle();
    }

    // Counts agendas and month choosers alike, as both open through this host.
    std::size_t openOverlays() const { return host->store().entries().size(); }

    // Finds panel content by its type, since a panel is a top-level window of its own and not
    // reachable through a member here. It looks through the visible windows of the whole
    // application and returns the first match, or null when no such content is shown.
    template <class Content>
    static Content* shownPanelContent() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            if (auto* content = top->findChild<Content*>()) return content;
        }
        return nullptr;
    }

    // Finds a cell by its day number within the shown month, or null if the month has no such day.
    // The month check matters because the grid also holds neighbouring days: March 2026 shows both
    // 5 March and 5 April.
    CalendarDayCell* cellOn(int dayOfMonth) const {
        for (CalendarDayCell* cell : view->cells()) {
            if (cell->cell().isInMonth && cell->cell().day == dayOfMonth) return cell;
        }
        return nullptr;
    }
};

TEST(CalendarViewTests, TheCellsShareTheScrollAreasHeightAndFollowItsResize) {
    CalendarWindow shown;
    // 1 March 2026 is a Sunday, so a grid starting on Monday has 6 days of February before it: 6 +
    // 31 = 37 days, which take 6 weeks or 42 cells.
    ASSERT_EQ(shown.view->cells().size(), 42u);
    struct Case {
        int windowHeight;
        bool compact;
        bool tight;
    };
    // The heights shrink from case to case: 520 is already compact, and 420 is tight as well as
    // compact.
    for (const Case& c : std::vector<Case>{{900, false, false}, {520, true, false}, {420, true, true}}) {
        SCOPED_TRACE(c.windowHeight);
        shown.window.resize(900, c.windowHeight);
        settle();
        // The expectation starts from the scroll area's real height, not the window's, because the
        // header takes its share first. The 6 is the number of weeks shown.
        const CalendarCellMetrics expected = CalendarCellMetrics::make(shown.view->scrollView()->height(), 6);
        EXPECT_DOUBLE_EQ(shown.view->cellMetrics().height, expected.height);
        EXPECT_EQ(shown.view->cellMetrics().compact, c.compact);
        EXPECT_EQ(shown.view->cellMetrics().tight, c.tight);
        // The metric is a fraction while a widget's height is a whole number of pixels, so the two
        // agree after rounding.
        for (CalendarDayCell* cell : shown.view->cells()) EXPECT_EQ(cell->height(), qRound(expected.height));
    }
}

TEST(CalendarViewTests, CellsReadTheirLabelsMarkTodayAndRefuseOtherMonths) {
    CalendarWindow shown;
    CalendarDayCell* today = shown.cellOn(5);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->accessibleName(), today->cell().dayLabel);
    EXPECT_EQ(today->toolTip(), today->cell().dayLabel);
    EXPECT_TRUE(today->accessibleSelected());
    EXPECT_FALSE(shown.cellOn(6)->accessibleSelected());
    // The first cell is 23 February, outside the shown month. It is disabled, and the click below
    // must leave the overlays empty.
    EXPECT_FALSE(shown.view->cells().front()->isEnabled());
    shown.view->cells().front()->click();
    settle();
    EXPECT_EQ(shown.openOverlays(), 0u);
    EXPECT_EQ(shown.view->titleText()->text(), QStringLiteral("2026 年 3 月"));
    EXPECT_EQ(shown.view->titleButton()->accessibleName(), QStringLiteral("选择年月，当前 2026 年 3 月"));
    // Two days with one occurrence each, both on the fifth, so the dates counted are 1 and not 2.
    EXPECT_EQ(shown.view->summaryText()->text(), QStringLiteral("2 个日子 · 2 次发生 · 分布在 1 天"));
    EXPECT_EQ(shown.view->nextButton()->accessibleName(), QStringLiteral("下个月"));
    EXPECT_EQ(shown.view->currentMonthButton()->accessibleName(), QStringLiteral("回到本月"));
}

TEST(CalendarViewTests, AMonthWithAsManyCellsKeepsItsCellsAndTheNavigationFollowsTheMonth) {
    CalendarWindow shown;
    shown.view->nextButton()->click();
    settle();
    EXPECT_EQ(shown.month.get(), monthOf(2026, 4));
    // April 2026 starts on a Wednesday: 2 days before it and 30 of its own make 32, rounded up to
    // 5 weeks or 35 cells.
    ASSERT_EQ(shown.view->cells().size(), 35u);
    // A copy of the pointers, so that the comparison after the next step tells whether the very
    // same widgets were kept. May needs 4 + 31 = 35 cells, as many as April.
    const std::vector<CalendarDayCell*> april = shown.view->cells();
    shown.view->nextButton()->click();
    settle();
    EXPECT_EQ(shown.month.get(), monthOf(2026, 5));
    EXPECT_EQ(shown.view->cells(), april);
    EXPECT_EQ(shown.view->titleText()->text(), QStringLiteral("2026 年 5 月"));
    // The birthday returns only in March and the trip happens once, so May is empty.
    EXPECT_EQ(shown.view->summaryText()->text(), QStringLiteral("本月还没有日子"));
    shown.view->currentMonthButton()->click();
    settle();
    EXPECT_EQ(shown.month.get(), monthOf(2026, 3));

    // Writes the month without a button. December 2100 is the last month the next button leads to,
    // while the way back stays open.
    shown.month.set(monthOf(2100, 12));
    settle();
    EXPECT_FALSE(shown.view->nextButton()->isEnabled());
    EXPECT_TRUE(shown.view->previousButton()->isEnabled());
}

TEST(CalendarViewTests, ADateOpensItsAgendaWhoseRowSelectsTheDayWithItsOccurrence) {
    CalendarWindow shown;
    shown.cellOn(5)->click();
    settle();
    EXPECT_EQ(shown.openOverlays(), 1u);
    CalendarDayAgenda* agenda = CalendarWindow::shownPanelContent<CalendarDayAgenda>();
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(agenda->titleText()->text(), QStringLiteral("3月5日星期四"));
    EXPECT_EQ(agenda->countText()->text(), QStringLiteral("2 个日子"));
    ASSERT_EQ(agenda->rows().size(), 2u);
    ASSERT_NE(agenda->list(), nullptr);
    // The list is sized from the overlay room the agenda itself sees and from its 2 rows.
    EXPECT_EQ(agenda->list()->height(),
              qRound(AgendaModel::listHeight(KEnv::of(agenda).overlayAvailableSize.height(), 2)));

    // Taken as a copy before the click, because the click closes the panel that holds the button.
    const AgendaRow row = agenda->rows().front()->row();
    agenda->rows().front()->click();
    settle();
    EXPECT_EQ(shown.openOverlays(), 0u);
    EXPECT_EQ(shown.view->model().selectedDay(), std::nullopt);
    EXPECT_EQ(shown.harness.router.selectedID(), row.eventID);
    // The router gets the occurrence on the opened date, which for a yearly day differs from its
    // stored date: the birthday's is in 2020.
    EXPECT_EQ(shown.harness.router.selectedOccurrence(), shanghaiDate(2026, 3, 5));
}

TEST(CalendarViewTests, ADatesAgendaIsUsedByKeyboardAloneFromTheCellToItsRow) {
    CalendarWindow shown;
    QTest::keyClick(shown.cellOn(5), Qt::Key_Space);
    settle();
    CalendarDayAgenda* agenda = CalendarWindow::shownPanelContent<CalendarDayAgenda>();
    ASSERT_NE(agenda, nullptr);
    ASSERT_EQ(agenda->rows().size(), 2u);
    QWidget* panel = agenda->window();
    // Qt reports a focus widget only for the active window, so the panel is made active before any
    // focus is checked.
    QApplication::setActiveWindow(panel);
    agenda->findChild<KDialogHeader*>()->closeButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), agenda->rows().front()) << "Tab goes from the header to the rows, as they show";

    // The first Tab moves from the first row to the second, the next one from there to the create
    // button.
    QTest::keyClick(panel, Qt::Key_Tab);
    QTest::keyClick(panel, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), agenda->createButton()) << "the list itself is no stop";
    QTest::keyClick(panel, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), agenda->rows().back());

    const AgendaRow row = agenda->rows().back()->row();
    // The key goes to whatever holds the focus, so the row is reached without naming its button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(shown.harness.router.selectedID(), row.eventID);
    EXPECT_EQ(shown.harness.router.selectedOccurrence(), shanghaiDate(2026, 3, 5));
}

TEST(CalendarViewTests, AnEmptyDatesAgendaOffersToCreateAndAMonthStepClosesAnOpenAgenda) {
    CalendarWindow shown;
    shown.cellOn(6)->click();
    settle();
    CalendarDayAgenda* agenda = CalendarWindow::shownPanelContent<CalendarDayAgenda>();
    ASSERT_NE(agenda, nullptr);
    // With nothing on the date no list is built at all, and the text takes its place.
    EXPECT_EQ(agenda->list(), nullptr);
    ASSERT_NE(agenda->emptyText(), nullptr);
    EXPECT_EQ(agenda->emptyText()->text(), QStringLiteral("这天还没有记录日子。"));
    agenda->createButton()->click();
    settle();
    EXPECT_EQ(shown.openOverlays(), 0u);
    ASSERT_TRUE(shown.harness.router.editor().has_value());
    // The editor starts on the date of the agenda it was opened from.
    EXPECT_EQ(shown.harness.router.editor()->initialDate, shanghaiDate(2026, 3, 6));

    shown.cellOn(7)->click();
    settle();
    EXPECT_EQ(shown.openOverlays(), 1u);
    // The month changes from outside while the agenda is open. The panel must close and the
    // selected day be cleared, since its date is no longer in the shown month.
    shown.month.set(monthOf(2026, 4));
    settle();
    EXPECT_EQ(shown.openOverlays(), 0u);
    EXPECT_EQ(shown.view->model().selectedDay(), std::nullopt);
}

TEST(CalendarViewTests, AnOpenAgendaFollowsItsDateInTheNextSnapshot) {
    CalendarWindow shown;
    shown.cellOn(5)->click();
    settle();
    ASSERT_NE(shown.view->agenda(), nullptr);
    // Kept as pointers: equal vectors later mean that the row widgets themselves survived.
    const std::vector<AgendaRowButton*> before = shown.view->agenda()->rows();
    ASSERT_EQ(before.size(), 2u);
    // The same days again keep the rows.
    shown.view->apply(shown.snapshot(), {});
    EXPECT_EQ(shown.view->agenda()->rows(), before);

    // Adding a day writes no month, so the window's callback does not run and the snapshot is
    // applied by hand. The open agenda has to take the third row without closing.
    shown.add(day("体检", shanghaiDate(2026, 3, 5)));
    shown.view->apply(shown.snapshot(), {});
    settle();
    EXPECT_EQ(shown.openOverlays(), 1u);
    EXPECT_EQ(shown.view->agenda()->countText()->text(), QStringLiteral("3 个日子"));
    EXPECT_EQ(shown.view->agenda()->rows().size(), 3u);
}

TEST(CalendarViewTests, TheChoosersJumpSetsTheMonthAndClosesWhileABadYearDoesNothing) {
    CalendarWindow shown;
    shown.view->titleButton()->click();
    settle();
    EXPECT_TRUE(shown.view->model().choosingMonth());
    CalendarMonthChooser* chooser = CalendarWindow::shownPanelContent<CalendarMonthChooser>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->yearField()->text(), QStringLiteral("2026"));
    EXPECT_EQ(chooser->yearField()->accessibleName(), QStringLiteral("日历年份"));
    EXPECT_EQ(chooser->yearField()->placeholderText(), QStringLiteral("年份"));
    EXPECT_FALSE(chooser->monthField()->accessibleName().isEmpty());

    // The year must be a plain number, so the trailing 年 is enough to disable the jump.
    chooser->yearField()->setText(QStringLiteral("2026年"));
    EXPECT_FALSE(chooser->jumpButton()->isEnabled());
    // The Return key is a second way to jump that does not pass through the disabled button, so it
    // has to refuse the bad year too.
    emit chooser->yearField()->returnPressed();
    settle();
    EXPECT_EQ(shown.openOverlays(), 1u);
    EXPECT_EQ(shown.month.get(), monthOf(2026, 3));

    chooser->yearField()->setText(QStringLiteral("1999"));
    // The month is set through the model's binding and is not yet the calendar's month. That
    // changes with the jump, which takes year and month together.
    chooser->model().jumpMonthBinding().set(12);
    ASSERT_TRUE(chooser->jumpButton()->isEnabled());
    chooser->jumpButton()->click();
    settle();
    EXPECT_EQ(shown.month.get(), monthOf(1999, 12));
    EXPECT_EQ(shown.openOverlays(), 0u);
    EXPECT_FALSE(shown.view->model().choosingMonth());
    EXPECT_EQ(shown.view->titleText()->text(), QStringLiteral("1999 年 12 月"));
}

}  // namespace
}  // namespace kelvo
