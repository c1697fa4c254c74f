/*
 * Presses and types in the real festival picker and reads back what its widgets show. A press goes
 * through the view to its model and the store, and the list is refreshed on a later turn, so the
 * tests call settle after an action before looking. Refusals come up as an alert in the overlay
 * host around the view. The last test starts from the event list instead and opens the picker
 * through the router's flag, which closing must clear again.
 */
#include <gtest/gtest.h>

#include <QAccessible>

#include <QTest>
#include <QVBoxLayout>

#include "FestivalFixtures.hpp"
#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogButton.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/Festivals/FestivalPickerView.hpp"
#include "Kelvo/Views/MainWindow/EventListView.hpp"

namespace kelvo {
namespace {

using testing::settle;
using testing::festivals::shanghai;
using testing::festivals::utcDate;

// The library in a window under an overlay host, at 2026-01-01T00:00Z in Shanghai.
struct ShownLibrary : testing::ViewsHarness {
    // Stands before the window so that it outlives it: the window is destroyed first, together
    // with the host inside it.
    EventQuery query{store, clock};
    QWidget window;
    KOverlayHost* host = nullptr;
    FestivalPickerView* view = nullptr;

    ShownLibrary() : ViewsHarness(utcDate(2026, 1, 1)) {
        clock.advance(utcDate(2026, 1, 1), shanghai(), true);
        view = new FestivalPickerView(services, query, testing::festivals::shippedFestivals());
        host = new KOverlayHost(view);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.resize(700, 700);
        window.show();
        // Lets the first layout and any deferred refresh finish, so the tests start from a settled
        // view.
        settle();
    }

    // Finds the title's position and presses the pill at that same position, which relies on both
    // lists having one order. An unknown title ends this helper but not the calling test, though
    // the test is marked as failed.
    void pressSection(const char* title) {
        const auto titles = FestivalLibraryModel::sectionTitles();
        const auto found = std::find(titles.begin(), titles.end(), QString::fromUtf8(title));
        ASSERT_NE(found, titles.end());
        QTest::mouseClick(view->sections()->pills().at(static_cast<std::size_t>(found - titles.begin())), Qt::LeftButton);
        settle();
    }
    // Looks the action up by its row number in the list now shown; the result is null when there
    // is no such row.
    FestivalLibraryAction* action(int index) const {
        return view->findChild<FestivalLibraryAction*>(QStringLiteral("festival.row.%1.action").arg(index));
    }
    KText* count() const { return view->findChild<KText*>(QStringLiteral("festival.count")); }
    std::vector<QString> listTexts() const {
        std::vector<QString> texts;
        for (KText* text : view->listTexts()) texts.push_back(text->text());
        return texts;
    }
};

TEST(FestivalPickerViewTests, TypingInTheTermsThenAddingMarksTheRow) {
    ShownLibrary shown;
    EXPECT_EQ(shown.view->size(), QSize(FestivalPickerView::largestWidth, FestivalPickerView::largestHeight));
    shown.pressSection("二十四节气");
    EXPECT_EQ(shown.count()->text(), QStringLiteral("24 个"));
    // In the terms section the texts outside the rows are the four season headers.
    EXPECT_EQ(shown.listTexts(), (std::vector<QString>{"春季", "夏季", "秋季", "冬季"}));
    auto* search = shown.view->findChild<KLineEdit*>(QStringLiteral("festival.search"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), QStringLiteral("搜索节气或季节"));
    EXPECT_EQ(search->accessibleName(), QStringLiteral("搜索节日与节气"));
    search->setFocus();
    search->insert(QStringLiteral("分"));
    settle();
    EXPECT_EQ(shown.count()->text(), QStringLiteral("2 个"));
    ASSERT_EQ(shown.view->rows().size(), 2u);
    EXPECT_EQ(shown.view->rows()[0]->nameText()->text(), QStringLiteral("春分"));
    EXPECT_EQ(shown.view->rows()[0]->detailText()->text(), QStringLiteral("下一次 · 2026年3月20日"));

    FestivalLibraryAction* action = shown.action(0);
    ASSERT_NE(action, nullptr);
    ASSERT_NE(action->button(), nullptr);
    EXPECT_EQ(action->button()->accessibleName(), QStringLiteral("添加春分"));
    QTest::mouseClick(action->button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shown.store.writes, std::vector<std::string>{"insert 春分"});
    // Asked for again because the refresh after the add may have replaced the row, and the earlier
    // pointer with it.
    action = shown.action(0);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isAdded());
    EXPECT_EQ(action->button(), nullptr) << "the mark cannot be pressed";
    EXPECT_EQ(action->accessibleName(), QStringLiteral("已添加春分"));
    auto* mark = action->findChild<FestivalAddedMark*>();
    ASSERT_NE(mark, nullptr);
    // Goes through Qt's accessibility interface, as a screen reader would, to see that the mark is
    // announced as a whole.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(mark);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("已添加春分"));
    EXPECT_EQ(element->childCount(), 0) << "one element, its check and words not read apart";
    EXPECT_EQ(search->text(), QStringLiteral("分")) << "the dialog stays as it was";
    // No overlay entry means that a successful add raises no alert.
    EXPECT_TRUE(shown.host->store().entries().empty());

    shown.pressSection("传统节日");
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(search->placeholderText(), QStringLiteral("搜索日子"));
}

TEST(FestivalPickerViewTests, ARefusedAddShowsTheAlertUntilOk) {
    ShownLibrary shown;
    // Set after the view is shown, so the refusal is met at the press and the action's button is
    // still there to be pressed.
    shown.guard.refusal = "账号状态已变化，当前副本已保护为只读。请完全退出后重新打开Kelvo。";
    ASSERT_NE(shown.action(0), nullptr);
    QTest::mouseClick(shown.action(0)->button(), Qt::LeftButton);
    settle();
    ASSERT_EQ(shown.host->store().entries().size(), 1u);
    EXPECT_EQ(shown.host->store().entries().front().title, QStringLiteral("未能添加"));
    // The alert lives in an overlay window of the host, so it is reached through the entry's id
    // and not through the view.
    auto* alert = shown.host->store().window(shown.host->store().entries().front().id)->findChild<KAlertContent*>();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_EQ(alert->actions().front()->text(), QStringLiteral("好"));
    alert->actions().front()->click();
    settle();
    // Pressing the button has to do two things: clear the error in the model and take the alert's
    // entry away.
    EXPECT_EQ(shown.view->model().error(), std::nullopt);
    EXPECT_TRUE(shown.host->store().entries().empty());
    EXPECT_FALSE(shown.action(0)->isAdded());
}

TEST(FestivalPickerViewTests, NoMatchShowsItsLine) {
    ShownLibrary shown;
    auto* search = shown.view->findChild<KLineEdit*>(QStringLiteral("festival.search"));
    search->setText(QStringLiteral("没有这样的节日"));
    settle();
    EXPECT_EQ(shown.count()->text(), QStringLiteral("0 个"));
    // The message is the one text in the list; no header or row text remains beside it.
    EXPECT_EQ(shown.listTexts(), std::vector<QString>{QStringLiteral("没有找到匹配的日子")});
}

// Opened from the main window: the close button and Escape both end the route's flag.
TEST(FestivalPickerViewTests, CloseButtonAndEscapeEndTheRoute) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "close button");
        // The harness comes before the window, so the views are destroyed while the services they
        // use still exist.
        testing::ViewsHarness harness;
        QWidget window;
        KEnv env;
        env.timeZone = [] { return *TimeZone::named("Asia/Shanghai"); };
        // The zone is installed on the window before the list view is built, so it is in place
        // when the picker opens inside it.
        KEnv::install(&window, env);
        auto* list = new EventListView(harness.services);
        auto* host = new KOverlayHost(list);
        (new QVBoxLayout(&window))->addWidget(host);
        window.resize(900, 700);
        window.show();
        settle();
        // Raising the flag is all the test does to open the picker; the list view answers it by
        // putting the overlay up.
        harness.router.setShowingFestivals(true);
        settle();
        ASSERT_EQ(host->store().entries().size(), 1u);
        QWidget* overlay = host->store().window(host->store().entries().front().id);
        auto* picker = overlay->findChild<FestivalPickerView*>();
        ASSERT_NE(picker, nullptr);
        if (escape) {
            // The key is sent to the window holding the picker and not to the picker itself.
            QTest::keyClick(picker->window(), Qt::Key_Escape);
        } else {
            EXPECT_EQ(picker->header()->closeButton()->accessibleName(), QStringLiteral("关闭节日库"));
            picker->header()->closeButton()->click();
        }
        settle();
        // Both must end together: the router's flag goes down and the overlay's entry disappears,
        // whichever way the picker was closed.
        EXPECT_FALSE(harness.router.showingFestivals());
        EXPECT_TRUE(host->store().entries().empty());
    }
}

}  // namespace
}  // namespace kelvo
