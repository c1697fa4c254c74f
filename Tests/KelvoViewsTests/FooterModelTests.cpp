/*
 * Covers the texts, the sort menu and the buttons of a list footer. The static functions are
 * checked on plain values; the rest runs a model over a harness that holds the store, the stored
 * defaults and the router. A choice or a press goes through the model and is read back from the
 * defaults or the router, while the trash count travels the other way, from the store into the
 * title.
 */
#include <gtest/gtest.h>

#include "Kelvo/Views/List/FooterModel.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using testing::ViewsHarness;

TEST(FooterModelTests, TheTrashButtonAndTheCountReadTheirNumbersPlainly) {
    EXPECT_EQ(FooterModel::trashTitle(0), QStringLiteral("回收站"));
    EXPECT_EQ(FooterModel::trashTitle(1), QStringLiteral("回收站 1"));
    EXPECT_EQ(FooterModel::trashTitle(1234), QStringLiteral("回收站 1234"));
    EXPECT_EQ(FooterModel::countText(0), QStringLiteral("0 个日子"));
    // No digit grouping.
    EXPECT_EQ(FooterModel::countText(1234), QStringLiteral("1234 个日子"));
}

TEST(FooterModelTests, TheSortMenuOffersTwoOrdersAndChecksOnlyTheStoredOne) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool nearestChecked;
        bool farthestChecked;
    };
    // The stored text is matched exactly, so "DAYSASC" checks nothing. Neither does "manual", a
    // stored order with no item of its own in the menu.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, false, false},
        {"manual", "manual", false, false},
        {"an unknown value", "byName", false, false},
        {"a value of another case", "DAYSASC", false, false},
        {"daysAsc", "daysAsc", true, false},
        {"daysDesc", "daysDesc", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SortMenuItem> items = FooterModel::sortItems(c.stored);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0], (SortMenuItem{QStringLiteral("距离最近"), SortMode::daysAsc, c.nearestChecked}));
        EXPECT_EQ(items[1], (SortMenuItem{QStringLiteral("距离最远"), SortMode::daysDesc, c.farthestChecked}));
    }
}

TEST(FooterModelTests, ChoosingAnOrderReplacesEvenTheManualOne) {
    ViewsHarness harness;
    EventQuery query(harness.store, harness.clock);
    FooterModel model(harness.services, query);
    harness.defaults.set("sortMode", std::string("manual"));
    // The counter is connected after "manual" is stored, so it sees just the two choices below:
    // one signal each, two in all.
    int changes = 0;
    QObject::connect(&model, &FooterModel::changed, [&changes] { ++changes; });

    model.chooseSort(SortMode::daysAsc);
    EXPECT_EQ(harness.defaults.string("sortMode"), "daysAsc");
    EXPECT_TRUE(model.sortItems()[0].checked);
    model.chooseSort(SortMode::daysDesc);
    EXPECT_EQ(harness.defaults.string("sortMode"), "daysDesc");
    EXPECT_EQ(changes, 2);
}

TEST(FooterModelTests, OnlyTheCalendarHidesTheSortMenu) {
    struct Case {
        std::optional<std::string> mode;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, true}, {"list", true}, {"grid", true}, {"calendar", false}}) {
        SCOPED_TRACE(c.mode.value_or("absent"));
        ViewsHarness harness;
        // An absent mode stays unset rather than being stored as empty text; it must show the menu
        // just as "list" and "grid" do.
        if (c.mode) harness.defaults.set("mainViewMode", *c.mode);
        EventQuery query(harness.store, harness.clock);
        EXPECT_EQ(FooterModel(harness.services, query).showsSortMenu(), c.shown);
    }
}

TEST(FooterModelTests, TheTrashButtonCountsTheDaysInTheTrashAndFollowsThem) {
    ViewsHarness harness;
    EventQuery query(harness.store, harness.clock);
    FooterModel model(harness.services, query);
    harness.store.add(testing::day("生日", testing::shanghaiDate(2026, 5, 1)));
    // A day that is not deleted adds nothing, and a zero count leaves the number out of the title.
    EXPECT_EQ(model.trashTitle(), QStringLiteral("回收站"));

    for (const char* name : {"旅行", "纪念日"}) {
        auto row = harness.store.add(testing::day(name, testing::shanghaiDate(2026, 6, 1)));
        // The deletion date is what makes the day count as trash; the row is not removed from the
        // store.
        row->set(EventEntity::deletedAt, std::optional<Date>(testing::shanghaiDate(2026, 3, 1)));
        harness.store.mainContext().save();
    }
    // Pending events run before the title is read, so an update delivered after the save is
    // counted too.
    testing::settle();
    EXPECT_EQ(model.trashTitle(), QStringLiteral("回收站 2"));
}

TEST(FooterModelTests, TheButtonsOpenTheFestivalLibraryAndTheTrash) {
    ViewsHarness harness;
    EventQuery query(harness.store, harness.clock);
    FooterModel model(harness.services, query);
    model.showFestivals();
    EXPECT_TRUE(harness.router.showingFestivals());
    EXPECT_FALSE(harness.router.showingTrash());
    model.showTrash();
    EXPECT_TRUE(harness.router.showingTrash());
}

}  // namespace
}  // namespace kelvo
