#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "ConflictFixtures.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionModel.hpp"
#include "Kelvo/Views/Repair/ConflictResolutionView.hpp"
#include "Kelvo/Views/Repair/ConflictVersionCard.hpp"
#include "RepairOverlayWindow.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::candidateOf;
using testing::holdImage;
using testing::pngBytes;
using testing::settle;
using testing::versionOf;

// A store whose successful adoption republishes the conflicts at once, inside the click, as the
// real store's data-changed refreshes the conflict centre.
class SettlingStore : public testing::FakeViewStore {
public:
    SettlingStore(AppRouter& router, testing::FakeViewPins& pins, testing::FakeViewConflicts& conflicts)
        : FakeViewStore(router, pins), conflicts_(conflicts) {}

    void resolveConflict(const UUID& eventID, const UUID& adoptRevisionID, const std::set<UUID>& expected,
                         ModelContext& context) override {
        FakeViewStore::resolveConflict(eventID, adoptRevisionID, expected, context);
        std::erase_if(conflicts_.conflictList, [&](const ConflictGroup& group) { return group.eventID == eventID; });
        conflicts_.announce();
    }

private:
    testing::FakeViewConflicts& conflicts_;
};

// The overlay over one day with three versions of 春节 (this computer's first, the last with an
// image), in an overlay host.
struct ConflictWindow : testing::ViewsHarness, testing::RepairOverlayWindow {
    SettlingStore settling{router, pins, conflicts};
    ViewServices conflictServices = servicesOn(settling, pins);
    UUID dayID = UUID::random();
    ConflictResolutionView* view = nullptr;
    int dismissals = 0;

    explicit ConflictWindow(bool filled = true) {
        if (filled) {
            EventSyncPayload moved = versionOf(dayID);
            moved.targetDate = testing::shanghaiDate(2027, 2, 7);
            EventSyncPayload pictured = versionOf(dayID);
            pictured.note = "<b>年夜饭</b>在外婆家";
            holdImage(settling, pictured, pngBytes(200, 200));
            conflicts.conflictList.emplace_back(
                dayID, std::vector<ConflictCandidate>{candidateOf(versionOf(dayID), settling.device), candidateOf(moved),
                                                      candidateOf(pictured)});
        }
        KEnv env;
        env.dismiss = [this] { ++dismissals; };
        KEnv::install(&window, env);
        view = new ConflictResolutionView(conflictServices);
        present(view, QSize(760, 700));
    }

    QList<ConflictVersionCard*> cards() const {
        return view->findChildren<ConflictVersionCard*>(QStringLiteral("versionCard"));
    }
};

TEST(ConflictResolutionViewTests, ThreeVersionsShowThreeCardsInOneGroupWithTwoDividers) {
    ConflictWindow shown;
    EXPECT_EQ(shown.view->header()->title()->accessibleName(), QStringLiteral("选择要保留的版本"));
    EXPECT_EQ(shown.view->header()->closeButton()->accessibleName(), QStringLiteral("关闭"));
    EXPECT_LE(shown.view->width(), ConflictResolutionView::largest.width());
    EXPECT_LE(shown.view->height(), ConflictResolutionView::largest.height());
    ASSERT_EQ(shown.view->findChildren<QWidget*>(QStringLiteral("conflictGroup")).size(), 1);

    const QList<ConflictVersionCard*> cards = shown.cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(shown.view->findChildren<QWidget*>(QStringLiteral("versionDivider")).size(), 2);
    for (ConflictVersionCard* card : cards) {
        EXPECT_EQ(card->adoptButton()->accessibleName(), QStringLiteral("采用这个版本"));
        EXPECT_EQ(card->adoptButton()->accessibleDescription(), QStringLiteral("春节"));
        ASSERT_NE(card->disclosure(), nullptr);
        EXPECT_EQ(card->disclosure()->accessibleName(), QStringLiteral("查看完整版本"));
        EXPECT_EQ(card->fullSection(), nullptr);
    }
    const QList<KText*> badges = cards[0]->findChildren<KText*>(QStringLiteral("badge"));
    ASSERT_EQ(badges.size(), 1);
    EXPECT_EQ(badges[0]->text(), QStringLiteral("这台电脑"));
    EXPECT_TRUE(cards[1]->findChildren<KText*>(QStringLiteral("badge")).isEmpty());
    EXPECT_EQ(cards[1]->findChild<KText*>(QStringLiteral("differences"))->text(), QStringLiteral("差异：日期与规则、备注"));
    EXPECT_EQ(cards[0]->findChild<QWidget*>(QStringLiteral("notePreview")), nullptr);
    EXPECT_NE(cards[2]->findChild<QWidget*>(QStringLiteral("notePreview")), nullptr);
    EXPECT_TRUE(shown.emptyTitle().isEmpty());
}

TEST(ConflictResolutionViewTests, AdoptThenReturnAdoptsClosesTheAlertAndShowsTheEmptyStateWithTheOverlayOpen) {
    ConflictWindow shown;
    const UUID chosen = shown.cards()[1]->lines().summary.revisionID;
    QPointer<ConflictVersionCard> card = shown.cards()[1];
    card->adoptButton()->click();
    settle();
    KAlertContent* alert = shown.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(shown.host->store().entries().front().title, QStringLiteral("采用这个版本？"));
    EXPECT_EQ(alert->message()->text(), QStringLiteral("将以「春节」这个版本为准，并同步到所有设备。"));
    ASSERT_EQ(alert->actions().size(), 2);
    EXPECT_EQ(alert->actions()[0]->text(), QStringLiteral("取消"));
    EXPECT_EQ(alert->actions()[0]->role(), KDialogButton::Role::cancel);
    EXPECT_EQ(alert->actions()[1]->text(), QStringLiteral("采用"));
    EXPECT_TRUE(alert->actions()[1]->isDefault());

    QTest::keyClick(alert->window(), Qt::Key_Return);
    // The conflicts republished inside the click; the cards go only on a later turn.
    EXPECT_TRUE(card);
    settle();
    EXPECT_EQ(shown.settling.writes, std::vector<std::string>{"resolve " + chosen.uuidString()});
    EXPECT_EQ(shown.settling.expectedSets.back().size(), 3u);
    EXPECT_TRUE(shown.host->store().entries().empty());
    EXPECT_FALSE(card);
    EXPECT_EQ(shown.emptyTitle(), QStringLiteral("没有待处理的冲突版本"));
    EXPECT_EQ(shown.dismissals, 0);
    EXPECT_EQ(shown.router.error(), std::nullopt);
}

TEST(ConflictResolutionViewTests, ARefusalGoesToTheRouterAndTheDayStaysListed) {
    ConflictWindow shown;
    shown.settling.resolveRefusal = "冲突版本已变化，请重新处理";
    shown.cards()[0]->adoptButton()->click();
    settle();
    ASSERT_NE(shown.alert(), nullptr);
    shown.alert()->actions()[1]->click();
    settle();
    EXPECT_EQ(shown.router.error(), QStringLiteral("冲突版本已变化，请重新处理"));
    EXPECT_TRUE(shown.host->store().entries().empty());
    EXPECT_EQ(shown.cards().size(), 3);
}

TEST(ConflictResolutionViewTests, EveryWayOfDecliningTheConfirmationWritesNothing) {
    enum class Close { escape, cancelAction, closeButton };
    for (const Close close : {Close::escape, Close::cancelAction, Close::closeButton}) {
        SCOPED_TRACE(static_cast<int>(close));
        ConflictWindow shown;
        shown.cards()[2]->adoptButton()->click();
        settle();
        KAlertContent* alert = shown.alert();
        ASSERT_NE(alert, nullptr);
        switch (close) {
        case Close::escape: QTest::keyClick(alert->window(), Qt::Key_Escape); break;
        case Close::cancelAction: alert->actions()[0]->click(); break;
        case Close::closeButton: alert->header()->closeButton()->click(); break;
        }
        settle();
        EXPECT_TRUE(shown.settling.writes.empty());
        EXPECT_TRUE(shown.settling.expectedSets.empty());
        EXPECT_EQ(shown.view->model().confirming(), std::nullopt);
        EXPECT_TRUE(shown.host->store().entries().empty());
        EXPECT_EQ(shown.cards().size(), 3);
        EXPECT_EQ(shown.dismissals, 0);
    }
}

TEST(ConflictResolutionViewTests, AnOpenedVersionStaysOpenAcrossRebuildsAndItsImageIsDecodedOnce) {
    ConflictWindow shown;
    ConflictVersionCard* pictured = shown.cards()[2];
    pictured->disclosure()->click();
    settle();
    QWidget* section = pictured->fullSection();
    ASSERT_NE(section, nullptr);
    EXPECT_NE(section->findChild<QWidget*>(QStringLiteral("versionImage")), nullptr);
    EXPECT_EQ(section->findChild<KParagraph*>(QStringLiteral("reminder"))->text(), QStringLiteral("提醒：关闭"));
    auto* note = section->findChild<QLabel*>(QStringLiteral("fullNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("<b>年夜饭</b>在外婆家"));
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(shown.view->model().imageCache().decodeCount(), 1);

    // Another computer's sync republishes the same day: the rebuilt card is open again.
    shown.conflicts.announce();
    settle();
    const QList<ConflictVersionCard*> rebuilt = shown.cards();
    ASSERT_EQ(rebuilt.size(), 3);
    EXPECT_EQ(rebuilt[0]->fullSection(), nullptr);
    ASSERT_NE(rebuilt[2]->fullSection(), nullptr);
    EXPECT_TRUE(rebuilt[2]->disclosure()->isChecked());
    EXPECT_NE(rebuilt[2]->fullSection()->findChild<QWidget*>(QStringLiteral("versionImage")), nullptr);
    EXPECT_EQ(shown.view->model().imageCache().decodeCount(), 1);

    // Closed, it stays closed.
    rebuilt[2]->disclosure()->click();
    settle();
    EXPECT_EQ(rebuilt[2]->fullSection(), nullptr);
    shown.conflicts.announce();
    settle();
    EXPECT_EQ(shown.cards()[2]->fullSection(), nullptr);

    // An opened version without an image shows its words for the icon.
    shown.cards()[0]->disclosure()->click();
    settle();
    ASSERT_NE(shown.cards()[0]->fullSection(), nullptr);
    EXPECT_EQ(shown.cards()[0]->fullSection()->findChild<KParagraph*>(QStringLiteral("imageText"))->text(),
              QStringLiteral("图标：自动匹配"));
    EXPECT_EQ(shown.cards()[0]->fullSection()->findChild<KParagraph*>(QStringLiteral("fullNote"))->text(),
              QStringLiteral("（无备注）"));
}

TEST(ConflictResolutionViewTests, WithoutGroupsTheEmptyStateShowsAndDoneCloses) {
    ConflictWindow shown(false);
    EXPECT_EQ(shown.emptyTitle(), QStringLiteral("没有待处理的冲突版本"));
    auto* note = shown.view->findChild<KText*>(QStringLiteral("footerNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("选择后会同步到所有设备；未选择的版本会保留在修订记录中。"));
    EXPECT_TRUE(shown.cards().isEmpty());
    shown.view->doneButton()->click();
    EXPECT_EQ(shown.dismissals, 1);
}

}  // namespace
}  // namespace kelvo
