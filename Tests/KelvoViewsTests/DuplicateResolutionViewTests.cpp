/*
 * Drives the duplicate resolution overlay with button clicks and key presses, then checks what
 * reached the fake store, the fake centre and the overlay host. DuplicateWindow puts the same days
 * in the store and the centre, builds the view on them and presents it. Keeping one day passes
 * through a confirmation alert before anything is written, while keeping all of them goes to the
 * centre within the click. The view and the host catch up on later event loop turns, so tests call
 * settle() before they look at what was opened, closed or rebuilt.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Containers/KDivider.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Repair/DuplicateResolutionModel.hpp"
#include "Kelvo/Views/Repair/DuplicateResolutionView.hpp"
#include "RepairOverlayWindow.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::settle;
using testing::shanghaiDate;

// A centre that, like the real one, publishes again at once when a group is kept.
class RepublishingConflicts : public testing::FakeViewConflicts {
public:
    // Groups are matched by the id of their first event, so group must not be empty. A listed
    // group without events is left in place, because the emptiness test keeps front() from being
    // read. The list is trimmed before announce(), so a view that reads it during the announcement
    // no longer finds the kept group.
    void dismissDuplicates(const std::vector<Event>& group) override {
        FakeViewConflicts::dismissDuplicates(group);
        std::erase_if(duplicateList, [&group](const std::vector<Event>& listed) {
            return !listed.empty() && listed.front().id() == group.front().id();
        });
        announce();
    }
};

// The overlay over three suspected duplicates of 春节 (B with a note), in an overlay host.
struct DuplicateWindow : testing::ViewsHarness, testing::RepairOverlayWindow {
    // Declared before duplicateServices, which is initialised from it. The view talks to this
    // centre, not to the one the harness brings.
    RepublishingConflicts centre;
    ViewServices duplicateServices{.store = store,
                                   .pins = pins,
                                   .guard = guard,
                                   .conflicts = centre,
                                   .router = router,
                                   .clock = clock,
                                   .defaults = defaults,
                                   .undo = undo,
                                   .newDay = {},
                                   .closeTrayPanel = {},
                                   .contents = {}};
    DuplicateResolutionView* view = nullptr;

    // The days are in place before the view is built, so its first build already shows them. Each
    // event is added both to the group and to the store, which gives the two the same ids. With
    // filled false both stay empty and the view starts in its empty state.
    explicit DuplicateWindow(bool filled = true) {
        if (filled) {
            std::vector<Event> group;
            // The second day is the one the tests keep. It is the only one with a note, so exactly
            // one note mark is expected on the card.
            for (const auto& [name, note] : std::vector<std::pair<std::string, std::string>>{
                     {"春节 A", ""}, {"春节", "带饺子"}, {"春节 C", ""}}) {
                group.push_back(day(name, shanghaiDate(2027, 2, 6), Recurrence::none, note));
                store.add(group.back());
            }
            centre.duplicateList = {group};
        }
        view = new DuplicateResolutionView(duplicateServices);
        present(view, QSize(700, 640));
    }

    // Searches the view again on each call, because a rebuild may replace the buttons. The order
    // is that of the group, so index 1 belongs to 春节.
    QList<KGhostButton*> keepButtons() const {
        return view->findChildren<KGhostButton*>(QStringLiteral("keepButton"));
    }
};

TEST(DuplicateResolutionViewTests, AGroupOfThreeShowsEveryMemberWithItsOwnKeepButton) {
    DuplicateWindow shown;
    EXPECT_EQ(shown.view->header()->title()->accessibleName(), QStringLiteral("疑似重复的日子"));
    EXPECT_LE(shown.view->width(), DuplicateResolutionView::largest.width());
    EXPECT_LE(shown.view->height(), DuplicateResolutionView::largest.height());
    const QList<KGhostButton*> keeps = shown.keepButtons();
    ASSERT_EQ(keeps.size(), 3);
    for (KGhostButton* keep : keeps) EXPECT_EQ(keep->accessibleName(), QStringLiteral("保留这个"));
    auto* card = shown.view->findChild<QWidget*>(QStringLiteral("duplicateGroup"));
    ASSERT_NE(card, nullptr);
    // Dividers stand between members only: three members give two.
    EXPECT_EQ(card->findChildren<KDivider*>().size(), 2);
    EXPECT_EQ(card->findChildren<KText*>(QStringLiteral("memberHasNote")).size(), 1);
    auto* keepAll = card->findChild<QAbstractButton*>(QStringLiteral("keepAllButton"));
    ASSERT_NE(keepAll, nullptr);
    EXPECT_EQ(keepAll->accessibleName(), QStringLiteral("两个都保留"));
    EXPECT_TRUE(shown.emptyTitle().isEmpty());
}

TEST(DuplicateResolutionViewTests, EscapeOrCancelOnTheConfirmationWritesNothing) {
    enum class Close { escape, cancelAction, closeButton };
    for (const Close close : {Close::escape, Close::cancelAction, Close::closeButton}) {
        SCOPED_TRACE(static_cast<int>(close));
        // Each way of closing gets a fresh window, so nothing left by one can hide a failure of
        // the next. The trace prints 0, 1 or 2 for the way that failed.
        DuplicateWindow shown;
        shown.keepButtons()[1]->click();
        settle();
        KAlertContent* alert = shown.alert();
        ASSERT_NE(alert, nullptr);
        // The question is the title of the host's entry, while the explanation below it belongs to
        // the alert's content.
        EXPECT_EQ(shown.host->store().entries().front().title, QStringLiteral("保留这个，另一个移入回收站？"));
        EXPECT_EQ(alert->message()->text(), QStringLiteral("「春节」的其他重复版本将移入回收站（可恢复），并同步到所有设备。"));
        ASSERT_EQ(alert->actions().size(), 2);
        EXPECT_EQ(alert->actions()[0]->text(), QStringLiteral("取消"));
        EXPECT_EQ(alert->actions()[0]->role(), KDialogButton::Role::cancel);
        EXPECT_EQ(alert->actions()[1]->text(), QStringLiteral("保留这个"));
        EXPECT_TRUE(alert->actions()[1]->isDefault());

        switch (close) {
        case Close::escape: QTest::keyClick(alert->window(), Qt::Key_Escape); break;
        case Close::cancelAction: alert->actions()[0]->click(); break;
        case Close::closeButton: alert->header()->closeButton()->click(); break;
        }
        settle();
        EXPECT_TRUE(shown.store.writes.empty());
        // The model must forget the pending choice too; an alert that merely vanished would leave
        // it set.
        EXPECT_EQ(shown.view->model().confirming(), std::nullopt);
        EXPECT_TRUE(shown.host->store().entries().empty());
        EXPECT_EQ(shown.keepButtons().size(), 3);
    }
}

TEST(DuplicateResolutionViewTests, ReturnOnTheConfirmationTrashesTheOthersAndClosesIt) {
    DuplicateWindow shown;
    shown.keepButtons()[1]->click();
    settle();
    KAlertContent* alert = shown.alert();
    ASSERT_NE(alert, nullptr);

    // Return is sent to the window, not to a button, so it reaches the confirming action through
    // its default role.
    QTest::keyClick(alert->window(), Qt::Key_Return);
    settle();
    // The others are trashed in group order and the kept day is not written at all. Two writes
    // lead to a single refresh of the centre, and no undo entry is made.
    EXPECT_EQ(shown.store.writes, (std::vector<std::string>{"trash 春节 A", "trash 春节 C"}));
    EXPECT_EQ(shown.centre.refreshes, 1);
    EXPECT_TRUE(shown.host->store().entries().empty());
    EXPECT_EQ(shown.undo.count(), 0);
}

TEST(DuplicateResolutionViewTests, KeepingAllRebuildsAfterTheClickIntoTheEmptyState) {
    DuplicateWindow shown;
    // A QPointer turns null when its object is deleted, so it can show both that the button
    // outlives its own click and that it is gone later.
    QPointer<QAbstractButton> keepAll = shown.view->findChild<QAbstractButton*>(QStringLiteral("keepAllButton"));
    ASSERT_TRUE(keepAll);

    keepAll->click();
    // The centre published inside the click; the button goes only on a later turn.
    EXPECT_TRUE(keepAll);
    ASSERT_EQ(shown.centre.dismissed.size(), 1u);
    EXPECT_EQ(shown.centre.dismissed.front().size(), 3u);
    settle();
    EXPECT_FALSE(keepAll);
    EXPECT_EQ(shown.emptyTitle(), QStringLiteral("没有疑似重复的日子"));
    EXPECT_TRUE(shown.store.writes.empty());
}

TEST(DuplicateResolutionViewTests, WithoutGroupsTheEmptyStateShowsAndTheFooterNoteStays) {
    DuplicateWindow shown(false);
    EXPECT_EQ(shown.emptyTitle(), QStringLiteral("没有疑似重复的日子"));
    auto* note = shown.view->findChild<KText*>(QStringLiteral("footerNote"));
    ASSERT_NE(note, nullptr);
    // The footer note does not depend on there being a group to resolve.
    EXPECT_EQ(note->text(), QStringLiteral("保留其一后，另一个会进入回收站并同步到所有设备。"));
    EXPECT_TRUE(shown.keepButtons().isEmpty());
}

}  // namespace
}  // namespace kelvo
