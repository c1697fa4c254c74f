/*
 * Shows the real TrashView in an overlay host and works it as a user would, through clicks and
 * keys, then reads back the widgets and the fake store's log. Days are stored before the view is
 * built, so it opens with its rows in place. A click writes to the store at once, while rows and
 * dialogs change on later turns of the event loop, which is why most checks follow settle(). With
 * nothing in the trash the view has no row list at all, and rows() is null.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KScrollView.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogButton.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Repair/TrashView.hpp"
#include "RepairOverlayWindow.hpp"
#include "TrashFixtures.hpp"

namespace kelvo {
namespace {

using testing::settle;
using testing::shanghaiDate;
using testing::trashedDay;

// The trash overlay over the given trashed days, in an overlay host.
struct TrashWindow : testing::ViewsHarness, testing::RepairOverlayWindow {
    TrashView* view = nullptr;

    // ViewsHarness is the first base, so the services are built before the window and destroyed
    // after it. The view can use them for as long as the window stands.
    explicit TrashWindow(const std::vector<Event>& days) {
        for (const Event& event : days) store.add(event);
        view = new TrashView(services);
        present(view, QSize(700, 640));
    }

    // Names the bound rows from top to bottom. In a long trash this is a part of the list, not the
    // whole; an empty trash gives an empty result.
    std::vector<QString> restoreNames() const {
        std::vector<QString> names;
        if (!view->rows()) return names;
        for (TrashRow* row : view->rows()->boundRows()) names.push_back(row->restoreButton()->accessibleName());
        return names;
    }
    // Looks a label up by its object name. A missing label gives an empty string, so a comparison
    // with expected text fails instead of crashing.
    QString emptyText(const char* name) const {
        auto* text = view->body()->findChild<KText*>(QString::fromUtf8(name));
        return text ? text->text() : QString();
    }
};

// The button stays visible in the empty state but is disabled and drawn in the secondary text
// colour. Its description still warns that emptying cannot be undone.
TEST(TrashViewTests, AnEmptyTrashShowsItsEmptyStateAndAQuietDisabledButton) {
    TrashWindow shown({});
    EXPECT_EQ(shown.view->rows(), nullptr);
    EXPECT_EQ(shown.emptyText("emptyTitle"), QStringLiteral("回收站是空的"));
    EXPECT_EQ(shown.emptyText("emptyDetail"), QStringLiteral("删除的日子会先放在这里，随时可恢复。"));
    EXPECT_FALSE(shown.view->emptyButton()->isEnabled());
    EXPECT_EQ(shown.view->emptyButtonColor(), ThemeColorSlot::textSecondary);
    EXPECT_EQ(shown.view->emptyButtonText()->text(), QStringLiteral("清空回收站"));
    EXPECT_EQ(shown.view->emptyButton()->accessibleDescription(), QStringLiteral("清空后无法恢复"));
    EXPECT_EQ(shown.view->size(), QSize(TrashView::largestWidth, TrashView::largestHeight));
}

TEST(TrashViewTests, RowsShowNameInformationIconAndANamedRestoreButton) {
    // Markup in the name shows whether the labels and the accessible name treat it as plain text.
    Event pictured = trashedDay("<b>猫咪</b>生日", shanghaiDate(2026, 3, 5, 10));
    pictured.setIconFile(std::string("cat.png"));
    Event term = trashedDay("清明", shanghaiDate(2026, 3, 4, 10), shanghaiDate(2026, 4, 5));
    term.setSolarTerm(SolarTerm::qingming);
    // The older deletion is stored first, so the expected order has to come from the deletion
    // times and not from insertion.
    TrashWindow shown({term, pictured});

    ASSERT_NE(shown.view->rows(), nullptr);
    EXPECT_EQ(shown.view->emptyButtonColor(), ThemeColorSlot::accentPast);
    EXPECT_TRUE(shown.view->emptyButton()->isEnabled());
    const std::vector<TrashRow*> rows = shown.view->rows()->boundRows();
    ASSERT_EQ(rows.size(), 2u);
    // Newest deletion first; the name exactly as stored, markup and all.
    EXPECT_EQ(rows[0]->nameText()->text(), QStringLiteral("<b>猫咪</b>生日"));
    EXPECT_EQ(rows[0]->infoText()->text(), QStringLiteral("2026-03-20 · 删除于 2026年3月5日 10:00"));
    EXPECT_EQ(rows[0]->tile().iconFile, std::optional<std::string>("cat.png"));
    EXPECT_EQ(rows[0]->restoreButton()->accessibleName(), QStringLiteral("恢复<b>猫咪</b>生日"));
    // This day has no preset icon, so its tile shows the one derived from its solar term.
    EXPECT_EQ(rows[1]->tile().presetIcon, std::optional<EventIcon>(EventIcon::termQingming));
    EXPECT_EQ(rows[1]->tile().size, TrashRow::tileSize);
    EXPECT_EQ(rows[1]->restoreButton()->accessibleName(), QStringLiteral("恢复清明"));
}

// The restored row contains the button whose click is still being handled. Destroying it at once
// would delete the sender in the middle of its own signal, so the list has to wait a turn.
TEST(TrashViewTests, RestoreKeepsItsButtonThroughTheClickAndTheRowGoesOneTurnLater) {
    TrashWindow shown({trashedDay("甲", shanghaiDate(2026, 3, 5, 10)), trashedDay("乙", shanghaiDate(2026, 3, 5, 11))});
    ASSERT_EQ(shown.restoreNames(), (std::vector<QString>{QStringLiteral("恢复乙"), QStringLiteral("恢复甲")}));
    // A QPointer turns null when its widget is destroyed, which makes an early removal visible
    // here instead of leaving a dangling pointer.
    QPointer<KPlainButton> button = shown.view->rows()->boundRows().front()->restoreButton();

    button->click();
    ASSERT_FALSE(button.isNull());
    // The row must not be rebound to another day during the click either: the button still names 乙
    // although the store has already restored it.
    EXPECT_EQ(button->accessibleName(), QStringLiteral("恢复乙"));
    EXPECT_EQ(shown.store.writes, (std::vector<std::string>{"restore 乙"}));

    // A single pass and not settle(), so that a removal taking longer than one turn would fail.
    QApplication::processEvents();
    EXPECT_EQ(shown.restoreNames(), (std::vector<QString>{QStringLiteral("恢复甲")}));

    // The last one: the empty state and a disabled button.
    shown.view->rows()->boundRows().front()->restoreButton()->click();
    settle();
    EXPECT_EQ(shown.view->rows(), nullptr);
    EXPECT_EQ(shown.emptyText("emptyTitle"), QStringLiteral("回收站是空的"));
    EXPECT_FALSE(shown.view->emptyButton()->isEnabled());
    EXPECT_EQ(shown.view->emptyButtonColor(), ThemeColorSlot::textSecondary);
}

// Each way of leaving the confirmation gets a fresh window. Cancel, Escape and the close button
// must leave the store untouched; the destructive button and Return must purge.
TEST(TrashViewTests, EmptyingAsksFirstAndOnlyTheDestructiveActionPurges) {
    enum class Answer { cancel, escape, closeButton, purge, returnKey };
    for (const Answer answer : {Answer::cancel, Answer::escape, Answer::closeButton, Answer::purge, Answer::returnKey}) {
        SCOPED_TRACE(static_cast<int>(answer));
        TrashWindow shown({trashedDay("甲", shanghaiDate(2026, 3, 1)), trashedDay("乙", shanghaiDate(2026, 3, 2))});
        shown.view->emptyButton()->click();
        // The alert is not there yet when click() returns; it needs turns of the event loop to
        // appear.
        settle();
        KAlertContent* alert = shown.alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->titleText()->text(), QStringLiteral("清空回收站？"));
        EXPECT_TRUE(alert->message()->text().startsWith(
            QStringLiteral("将从列表和回收站移除 2 个日子。为处理离线冲突，修订和图片保留 30 天；")));
        ASSERT_EQ(alert->actions().size(), 2);
        EXPECT_EQ(alert->actions()[0]->text(), QStringLiteral("取消"));
        EXPECT_EQ(alert->actions()[0]->role(), KDialogButton::Role::cancel);
        EXPECT_EQ(alert->actions()[1]->text(), QStringLiteral("全部删除"));
        EXPECT_EQ(alert->actions()[1]->role(), KDialogButton::Role::destructive);
        // The destructive action is the default button, which is why Return purges below.
        EXPECT_TRUE(alert->actions()[1]->isDefault());

        // Keys are sent to the alert's own top-level widget, since that is where Escape and Return
        // have to be handled.
        QWidget* panel = alert->window();
        switch (answer) {
        case Answer::cancel: alert->actions()[0]->click(); break;
        case Answer::escape: QTest::keyClick(panel, Qt::Key_Escape); break;
        case Answer::closeButton: alert->header()->closeButton()->click(); break;
        case Answer::purge: alert->actions()[1]->click(); break;
        case Answer::returnKey: QTest::keyClick(panel, Qt::Key_Return); break;
        }
        settle();
        EXPECT_FALSE(shown.view->model().confirmingEmpty());
        // However it was answered, the alert must leave no entry in the host.
        EXPECT_TRUE(shown.host->store().entries().empty());
        const bool purged = answer == Answer::purge || answer == Answer::returnKey;
        EXPECT_EQ(shown.store.writes, purged ? std::vector<std::string>{"empty"} : std::vector<std::string>{});
        // The row list disappears exactly when the purge ran; after a dismissal both days are
        // still shown.
        EXPECT_EQ(shown.view->rows() == nullptr, purged);
        if (purged) {
            EXPECT_EQ(shown.emptyText("emptyTitle"), QStringLiteral("回收站是空的"));
            EXPECT_EQ(shown.emptyText("emptyDetail"), QStringLiteral("删除的日子会先放在这里，随时可恢复。"));
            EXPECT_FALSE(shown.view->emptyButton()->isEnabled());
            EXPECT_EQ(shown.view->emptyButtonColor(), ThemeColorSlot::textSecondary);
        }
    }
}

// Rows are widgets, so a long trash binds a few and reuses or adds others as the view scrolls.
// Keyboard focus must still be able to reach days that had no widget at the start.
TEST(TrashViewTests, ALongTrashBuildsOnlyTheRowsNearTheViewAndTabReachesEveryRestore) {
    std::vector<Event> days;
    constexpr int count = 200;
    for (int index = 0; index < count; ++index) {
        // Deleted one minute apart, the first newest.
        days.push_back(trashedDay("日子 " + std::to_string(index), shanghaiDate(2026, 3, 1, 12).addingTimeInterval(-60.0 * index)));
    }
    TrashWindow shown(days);
    ASSERT_NE(shown.view->rows(), nullptr);
    EXPECT_EQ(shown.view->rows()->count(), static_cast<std::size_t>(count));
    // The list counts 200 days while fewer than 40 have a widget.
    EXPECT_LT(shown.view->rows()->boundRows().size(), 40u);

    KPlainButton* first = shown.view->rows()->boundRows().front()->restoreButton();
    first->setFocus(Qt::TabFocusReason);
    // The focused widget is looked up again for each key because every Tab moves it. From day 0,
    // 59 presses end on day 59.
    for (int index = 1; index < 60; ++index) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->accessibleName(), QStringLiteral("恢复日子 59"));
    // Day 59 lies below the first screenful, so moving focus there must have scrolled the view.
    EXPECT_GT(shown.view->scroll()->verticalScrollBar()->value(), 0);
    for (int index = 0; index < 5; ++index) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Going back five steps from 59 gives 54, so the order of focus holds in both directions.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("恢复日子 54"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Space restores day 54, which shows that the focused button acts on the day it names.
    EXPECT_EQ(shown.store.writes, (std::vector<std::string>{"restore 日子 54"}));
}

TEST(TrashViewTests, ALargerFontScaleMakesEveryRowTallerAndTheRowsFollow) {
    TrashWindow shown({trashedDay("甲", shanghaiDate(2026, 3, 1)), trashedDay("乙", shanghaiDate(2026, 3, 2)),
                       trashedDay("丙", shanghaiDate(2026, 3, 3))});
    const int before = shown.view->rows()->rowHeight();
    // The environment is copied, changed and installed again, so the rest of the theme stays as it
    // was.
    KEnv env = KEnv::of(&shown.window);
    env.theme.fontScale = ThemeTokens::fontScaleMaximum;
    KEnv::install(&shown.window, env);
    settle();

    const int after = shown.view->rows()->rowHeight();
    EXPECT_GT(after, before);
    const std::vector<TrashRow*> rows = shown.view->rows()->boundRows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // Rows sit one pixel apart. With a height of 60 the tops would be 0, 61 and 122.
        EXPECT_EQ(rows[index]->geometry().top(), static_cast<int>(index) * (after + 1));
        EXPECT_EQ(rows[index]->height(), after);
        // The shared height has to fit the tallest row, or the enlarged text would be cut off.
        EXPECT_GE(after, rows[index]->sizeHint().height());
    }
    // Three rows have two gaps between them, hence the 2; there is none after the last row.
    EXPECT_EQ(shown.view->rows()->height(), 3 * after + 2);
}

}  // namespace
}  // namespace kelvo
