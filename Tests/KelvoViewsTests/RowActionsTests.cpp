#include <gtest/gtest.h>

#include "Kelvo/Views/List/RowActions.hpp"
#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::day;
using testing::settle;
using testing::shanghaiDate;

// The model and the actions share one query, which is declared before both because they are built
// with it.
struct ActionsHarness : testing::ViewsHarness {
    EventQuery query{store, clock};
    MainWindowModel model{services, query};
    RowActions actions{services, query};
};

// Separators become a dash, so one comparison covers the items, their order and where the groups
// divide.
std::vector<QString> titles(const std::vector<RowMenuItem>& items) {
    std::vector<QString> result;
    for (const RowMenuItem& item : items) result.push_back(item.kind == RowMenuItem::Kind::separator ? QStringLiteral("—") : item.title);
    return result;
}

TEST(RowActionsTests, TheMenuOffersThePinOnlyToADayThatIsNotPinned) {
    EXPECT_EQ(titles(RowActions::menuItems(true)),
              (std::vector<QString>{"查看详情", "编辑日子", "—", "移到回收站"}));
    EXPECT_EQ(titles(RowActions::menuItems(false)),
              (std::vector<QString>{"查看详情", "编辑日子", "关注这个日子", "—", "移到回收站"}));
    EXPECT_TRUE(RowActions::menuItems(false).back().destructive);
}

TEST(RowActionsTests, OpenSelectsAndEditRoutesTheEditorToTheDay) {
    ActionsHarness harness;
    const Event birthday = day("生日", shanghaiDate(2026, 3, 10));
    harness.actions.perform(RowMenuItem::Kind::open, birthday);
    EXPECT_EQ(harness.router.selectedID(), birthday.id());
    harness.actions.perform(RowMenuItem::Kind::edit, birthday);
    ASSERT_TRUE(harness.router.editor().has_value());
    EXPECT_EQ(harness.router.editor()->eventID, birthday.id());
    // Editing names an existing day, so no starting date is passed to the editor.
    EXPECT_EQ(harness.router.editor()->initialDate, std::nullopt);
}

TEST(RowActionsTests, APinRefusedByTheGuardShowsItsSentenceAndChangesNothing) {
    ActionsHarness harness;
    const Event birthday = day("生日", shanghaiDate(2026, 3, 10));
    harness.guard.refusal = "正在确认 iCloud 账户，稍后再试。";
    harness.actions.perform(RowMenuItem::Kind::pin, birthday);
    EXPECT_EQ(harness.pins.pinned, std::nullopt);
    EXPECT_EQ(harness.router.error(), QStringLiteral("正在确认 iCloud 账户，稍后再试。"));

    // With the refusal lifted, toggling twice goes from no pin to this day and back to none.
    harness.guard.refusal.reset();
    harness.actions.togglePin(birthday);
    EXPECT_EQ(harness.pins.pinned, birthday.id());
    harness.actions.togglePin(birthday);
    EXPECT_EQ(harness.pins.pinned, std::nullopt);
}

TEST(RowActionsTests, TrashingTheSelectedPinnedDayUnselectsUnpinsAndUndoBringsItBack) {
    ActionsHarness harness;
    const Event birthday = day("生日", shanghaiDate(2026, 3, 10));
    harness.store.add(birthday);
    // A second day stays active, so the count can be followed: two before, one after trashing, two
    // again after the undo.
    harness.store.add(day("旅行", shanghaiDate(2026, 3, 12)));
    harness.pins.set(birthday.id());
    harness.router.select(birthday.id(), std::nullopt);
    settle();

    harness.actions.perform(RowMenuItem::Kind::trash, birthday);
    settle();
    EXPECT_EQ(harness.router.selectedID(), std::nullopt);
    EXPECT_EQ(harness.pins.pinned, std::nullopt);
    ASSERT_EQ(harness.query.events().size(), 1u);
    EXPECT_EQ(harness.query.trashed().size(), 1u);
    EXPECT_EQ(harness.undo.undoText(), QStringLiteral("删除日子"));

    // One undo step brings back both the day and its pin. The pinned day then heads the list again
    // as its hero.
    harness.undo.undo();
    settle();
    EXPECT_EQ(harness.query.events().size(), 2u);
    EXPECT_EQ(harness.pins.pinned, birthday.id());
    ASSERT_NE(harness.model.state().list.hero, nullptr);
    EXPECT_EQ(harness.model.state().list.hero->id(), birthday.id());
}

TEST(RowActionsTests, AFailedTrashShowsItsSentenceAndKeepsTheDay) {
    ActionsHarness harness;
    const Event birthday = day("生日", shanghaiDate(2026, 3, 10));
    harness.store.add(birthday);
    // The store refuses this time, not the guard. The day stays listed and no undo step is
    // recorded, since there is nothing to take back.
    harness.store.trashRefusal = "这个日子的历史无法读取。";
    harness.actions.trash(birthday);
    EXPECT_EQ(harness.router.error(), QStringLiteral("这个日子的历史无法读取。"));
    EXPECT_EQ(harness.query.events().size(), 1u);
    EXPECT_EQ(harness.undo.count(), 0);
}

}  // namespace
}  // namespace kelvo
