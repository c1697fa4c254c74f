/*
 * Checks the model behind an icon picker without any widgets. The caller passes in the current
 * selection, the automatic icon and whether the automatic choice is in force through present();
 * appear() then opens the fitting group once, and later changes of group come from chooseGroup().
 * Presses go out through the callback and do not alter the model's selection, so a mark moves when
 * the caller presents a new value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QSignalSpy>

#include "Kelvo/Views/Editor/IconPickerModel.hpp"

namespace kelvo {
namespace {

// A model whose presses are recorded.
struct Picker {
    // The callback writes into this object, so a Picker must not be copied or moved. The list of
    // presses is declared before the model and thus exists for as long as the model does.
    Picker() : model([this](std::optional<EventIcon> icon) { presses.push_back(icon); }) {}
    std::vector<std::optional<EventIcon>> presses;
    IconPickerModel model;
};

// Sees the tiles of the group on show, so an empty result can also mean that the selection sits in
// another group.
std::vector<EventIcon> markedIcons(const IconPickerModel& model) {
    std::vector<EventIcon> marked;
    for (const IconPickerTile& tile : model.tiles()) {
        if (tile.marked) marked.push_back(tile.icon);
    }
    return marked;
}

TEST(IconPickerModelTests, TheFirstShowOpensTheGroupOfTheSelection) {
    struct Case {
        std::optional<EventIcon> selection;
        const char* group;
    };
    // With no selection the picker stays in the common group. A birthday lands there too, because
    // that is the group holding it.
    const Case cases[] = {
        {std::nullopt, "常用"},        {EventIcon::termQingming, "节气"}, {EventIcon::termXiaohan, "节气"},
        {EventIcon::gift, "生活"},      {EventIcon::work, "计划"},         {EventIcon::mountain, "节日"},
        {EventIcon::birthday, "常用"},
    };
    for (const Case& c : cases) {
        Picker picker;
        picker.model.present(c.selection, EventIcon::calendar, !c.selection);
        EXPECT_EQ(picker.model.group(), EventIcon::Group::common) << "nothing moves before the picker shows";
        picker.model.appear();
        EXPECT_EQ(picker.model.group().rawValue(), c.group) << c.group;
        // The index must point at the title of the same group, so the list of titles and the index
        // have to keep one order.
        EXPECT_EQ(IconPickerModel::groupTitles()[static_cast<std::size_t>(picker.model.groupIndex())],
                  QString::fromUtf8(c.group));
    }
}

TEST(IconPickerModelTests, OnceShownTheGroupChangesOnlyThroughThePills) {
    Picker picker;
    picker.model.present(EventIcon::gift, EventIcon::calendar, false);
    picker.model.appear();
    picker.model.chooseGroup(EventIcon::Group::plans);
    // This selection belongs to the solar terms, yet the chosen group must survive both the new
    // value and the second appear().
    picker.model.present(EventIcon::termQingming, EventIcon::birthday, false);
    picker.model.appear();
    EXPECT_EQ(picker.model.group(), EventIcon::Group::plans) << "a new selection or a second show moves nothing";
    EXPECT_TRUE(markedIcons(picker.model).empty()) << "the group shown does not hold the selection";
    EXPECT_TRUE(picker.presses.empty()) << "switching groups reports nothing";
}

TEST(IconPickerModelTests, EachGroupFillsRowsOfFourFromTheLeft) {
    struct Case {
        EventIcon::Group group;
        std::size_t count;
        EventIcon first;
        EventIcon last;
    };
    const Case cases[] = {
        {EventIcon::Group::common, 8, EventIcon::birthday, EventIcon::heart},
        {EventIcon::Group::life, 8, EventIcon::gift, EventIcon::pet},
        {EventIcon::Group::plans, 8, EventIcon::work, EventIcon::nature},
        {EventIcon::Group::occasions, 7, EventIcon::anniversary, EventIcon::mountain},
        {EventIcon::Group::terms, 24, EventIcon::termLichun, EventIcon::termDahan},
    };
    for (const Case& c : cases) {
        Picker picker;
        picker.model.chooseGroup(c.group);
        const std::vector<IconPickerTile> tiles = picker.model.tiles();
        ASSERT_EQ(tiles.size(), c.count) << c.group.rawValue();
        EXPECT_EQ(tiles.front().icon, c.first);
        EXPECT_EQ(tiles.back().icon, c.last);
        for (std::size_t position = 0; position < tiles.size(); ++position) {
            // Rows and columns count from 0: position 6, the last of the seven occasions, gives
            // row 6 / 4 = 1 and column 6 % 4 = 2.
            EXPECT_EQ(tiles[position].row, static_cast<int>(position) / 4);
            EXPECT_EQ(tiles[position].column, static_cast<int>(position) % 4);
        }
    }

    Picker occasions;
    occasions.model.chooseGroup(EventIcon::Group::occasions);
    std::vector<int> perRow(2);
    // The checked access throws if a tile lands in a third row, so a wrong layout fails the test
    // instead of writing past the two counters.
    for (const IconPickerTile& tile : occasions.model.tiles()) ++perRow.at(static_cast<std::size_t>(tile.row));
    EXPECT_EQ(perRow, (std::vector<int>{4, 3})) << "节日: a full row, then three tiles from the left";
}

TEST(IconPickerModelTests, TilesAreNamedByTitleAndMarkedOnlyForThePresentSelection) {
    Picker picker;
    // Here the automatic choice is in force while a selection is given too. The tile's mark
    // follows the selection alone, so the gift is still marked.
    picker.model.present(EventIcon::gift, EventIcon::gift, true);
    picker.model.chooseGroup(EventIcon::Group::life);
    const IconPickerTile gift = picker.model.tiles().front();
    EXPECT_EQ(gift.title, QStringLiteral("礼物"));
    EXPECT_EQ(gift.accessibleName, QStringLiteral("礼物图标"));
    EXPECT_EQ(markedIcons(picker.model), std::vector<EventIcon>{EventIcon::gift});

    picker.model.chooseGroup(EventIcon::Group::common);
    EXPECT_TRUE(markedIcons(picker.model).empty());
    picker.model.chooseGroup(EventIcon::Group::life);
    EXPECT_EQ(markedIcons(picker.model), std::vector<EventIcon>{EventIcon::gift}) << "switching back marks it again";

    // A custom image: no preset and not automatic; the automatic icon marks no tile either.
    picker.model.present(std::nullopt, EventIcon::gift, false);
    EXPECT_TRUE(markedIcons(picker.model).empty());
    EXPECT_FALSE(picker.model.automaticEntry().marked);
}

TEST(IconPickerModelTests, TheAutomaticEntryFollowsTheCallersIcon) {
    Picker picker;
    picker.model.present(std::nullopt, EventIcon::birthday, true);
    // The title joins a fixed lead with the name of the icon passed in, so it changes with that
    // icon; the second line is the same whatever the icon.
    EXPECT_EQ(picker.model.automaticEntry(),
              (IconPickerAutomaticEntry{EventIcon::birthday, QStringLiteral("自动匹配 · 生日"),
                                        QStringLiteral("随名称、历法与规则自动选择"), true}));
    // The spy is attached after the first present(), so it counts one signal for the new icon and
    // none for the repeat further down.
    QSignalSpy changed(&picker.model, &IconPickerModel::changed);
    picker.model.present(std::nullopt, EventIcon::termQingming, true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.model.automaticEntry().title, QStringLiteral("自动匹配 · 清明"));
    EXPECT_EQ(picker.model.automaticEntry().icon, EventIcon::termQingming);
    picker.model.present(std::nullopt, EventIcon::termQingming, true);
    EXPECT_EQ(changed.count(), 1) << "the same values again change nothing";
}

TEST(IconPickerModelTests, EveryPressIsReportedEvenForTheChoiceInForce) {
    Picker picker;
    picker.model.present(std::nullopt, EventIcon::calendar, true);
    // Two presses in a row on the choice already in force must both come through; the model does
    // not filter repeats, so that is left to the caller. An empty value in the record means the
    // automatic choice.
    picker.model.pressAutomatic();
    picker.model.pressAutomatic();
    picker.model.present(EventIcon::moon, EventIcon::calendar, false);
    picker.model.pressTile(EventIcon::moon);
    picker.model.pressTile(EventIcon::moon);
    // The heart is pressed last but not presented afterwards, so the moon, the last value from the
    // caller, keeps the mark.
    picker.model.pressTile(EventIcon::heart);
    const std::vector<std::optional<EventIcon>> expected{std::nullopt, std::nullopt, EventIcon::moon, EventIcon::moon,
                                                         EventIcon::heart};
    EXPECT_EQ(picker.presses, expected);
    EXPECT_EQ(markedIcons(picker.model), std::vector<EventIcon>{EventIcon::moon})
        << "the caller's value, not a press, marks a tile";
    EXPECT_FALSE(picker.model.automaticEntry().marked);
}

}  // namespace
}  // namespace kelvo
