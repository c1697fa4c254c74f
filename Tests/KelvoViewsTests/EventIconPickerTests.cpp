/*
 * Drives the icon picker with mouse clicks in a shown window and checks what it reports, what it
 * marks as chosen and what it exposes to assistive technology. PickerWindow themes a root widget,
 * puts the picker in it and appends the icon of a press to presses. Nothing feeds a press back to
 * the picker, so a test plays the caller itself by calling present(). The tests call show() before
 * they click or measure, because visibility and geometry are settled there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KPill.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Views/Editor/EventIconPicker.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

using namespace kelvo::testing;

// The picker in a window at the editor column's width; presses are recorded, not answered.
struct PickerWindow {
    explicit PickerWindow(double fontScale = 1) {
        KEnv env;
        env.theme.fontScale = fontScale;
        // The environment is on the root before the picker joins it, so the font scale is in place
        // by then. The layout makes the root the picker's parent, and the root deletes it.
        KEnv::install(&root, env);
        picker = new EventIconPicker([this](std::optional<EventIcon> icon) { presses.push_back(icon); });
        (new QVBoxLayout(&root))->addWidget(picker);
        root.resize(width, 600);
    }
    // The selection and the automatic mark are independent: the tests pass no selection with the
    // mark both on and off.
    void show(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) {
        picker->present(selection, automaticIcon, automaticMarked);
        root.show();
        settle();
    }
    template <typename Widget = KPlainButton>
    Widget* find(const QString& name) const {
        // A wrong name is recorded as a failure and null is returned. A fatal assertion cannot be
        // used here, since it needs a function that returns void.
        auto* found = picker->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void click(QWidget* widget) {
        // A fatal failure leaves only this function; the calling test goes on without the click.
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    static constexpr int width = 400;
    QWidget root;
    EventIconPicker* picker;
    std::vector<std::optional<EventIcon>> presses;
};

QAccessible::State accessibleState(QWidget* widget) {
    // Reads the state through Qt's accessibility interface, as a screen reader does, so it can
    // differ from the widget's own flags if the two are not kept in step.
    return QAccessible::queryAccessibleInterface(widget)->state();
}

TEST(EventIconPickerTests, ClickingAGroupThenATileReportsThatTile) {
    PickerWindow window;
    window.show(std::nullopt, EventIcon::calendar, true);
    window.click(window.find(QStringLiteral("iconPicker.group.节日")));
    EXPECT_EQ(window.picker->model().group(), EventIcon::Group::occasions);
    const std::vector<KPlainButton*> tiles = window.picker->shownTiles();
    // The indexing below reaches tiles[6], so a wrong count must end the test here.
    ASSERT_EQ(tiles.size(), 7u);
    for (KPlainButton* tile : tiles) EXPECT_TRUE(tile->isVisible()) << tile->objectName().toStdString();
    EXPECT_FALSE(window.picker->tile(EventIcon::birthday)->isVisible()) << "the former group's tiles are gone";
    // Two rows: four tiles of one width, then three from the left under the first three.
    for (int column = 1; column < 4; ++column) {
        EXPECT_EQ(tiles[column]->y(), tiles[0]->y());
        // A width that four columns do not divide evenly can leave one of them a pixel wider,
        // hence the tolerance of 1.
        EXPECT_NEAR(tiles[column]->width(), tiles[0]->width(), 1) << "equal columns, to the pixel";
    }
    for (int column = 0; column < 3; ++column) {
        EXPECT_GT(tiles[4 + column]->y(), tiles[0]->y());
        EXPECT_EQ(tiles[4 + column]->x(), tiles[column]->x());
    }
    // QRect::right() is left + width - 1, so the last pixel column of a picker 400 wide is 399.
    EXPECT_EQ(tiles[3]->geometry().right(), window.picker->width() - 1) << "four columns span the picker";

    window.click(window.find(QStringLiteral("iconPicker.tile.celebration")));
    // Only the tile is in the record: the click on the group pill before it reported nothing.
    EXPECT_EQ(window.presses, (std::vector<std::optional<EventIcon>>{EventIcon::celebration}));
}

TEST(EventIconPickerTests, TheChoiceIsCheckedForAssistiveTechnologyAndAPressNeverChecksByItself) {
    PickerWindow window;
    window.show(EventIcon::gift, EventIcon::birthday, false);
    KPlainButton* gift = window.find(QStringLiteral("iconPicker.tile.gift"));
    KPlainButton* automatic = window.find(QStringLiteral("iconPicker.automatic"));
    EXPECT_TRUE(gift->isVisible()) << "the picker opens on the group of its selection, 生活";
    // isSelected() belongs to the pill type, so the lookup names it instead of taking the default
    // button type.
    EXPECT_TRUE(window.find<KPill>(QStringLiteral("iconPicker.group.生活"))->isSelected());
    EXPECT_TRUE(gift->isChecked());
    EXPECT_TRUE(accessibleState(gift).checked);
    EXPECT_TRUE(accessibleState(gift).selected);
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(accessibleState(automatic).checked);

    // Sent directly because click() aims at the centre of the widget.
    QTest::mouseClick(gift, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(window.presses.empty()) << "a click in a corner outside the rounded card misses the tile";
    window.click(gift);
    window.click(window.picker->tile(EventIcon::travel));
    EXPECT_TRUE(gift->isChecked()) << "pressing the chosen tile keeps it checked";
    EXPECT_FALSE(window.picker->tile(EventIcon::travel)->isChecked()) << "only the caller's answer checks a tile";

    // Plays the caller's answer to the second press. The checks after it follow without settle(),
    // so present() has to move the mark before it returns, and it must not report a press of its
    // own.
    window.picker->present(EventIcon::travel, EventIcon::birthday, false);
    EXPECT_FALSE(gift->isChecked());
    EXPECT_TRUE(window.picker->tile(EventIcon::travel)->isChecked());
    EXPECT_EQ(window.presses, (std::vector<std::optional<EventIcon>>{EventIcon::gift, EventIcon::travel}));
}

TEST(EventIconPickerTests, TheAutomaticEntryPressedWhileAutomaticReportsNoneAgain) {
    PickerWindow window;
    window.show(std::nullopt, EventIcon::birthday, true);
    KPlainButton* automatic = window.find(QStringLiteral("iconPicker.automatic"));
    EXPECT_EQ(automatic->accessibleName(), QStringLiteral("自动匹配 · 生日"));
    EXPECT_EQ(automatic->accessibleDescription(), QStringLiteral("随名称、历法与规则自动选择"));
    EXPECT_TRUE(accessibleState(automatic).checked);
    window.click(automatic);
    window.click(automatic);
    // No icon stands for automatic, and a press is reported even when it changes nothing: two
    // clicks give two empty entries.
    EXPECT_EQ(window.presses, (std::vector<std::optional<EventIcon>>{std::nullopt, std::nullopt}));
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_EQ(window.picker->model().group(), EventIcon::Group::common) << "no selection opens on 常用";

    // Its border is the accent while it is the choice, and not otherwise.
    const QColor accent = systemColor(ThemeColorSlot::accent, false);
    // Samples the rendered widget in its top pixel row, halfway along, where the border runs
    // straight and the rounded corners do not reach.
    const auto borderPixel = [automatic] {
        return automatic->grab().toImage().pixelColor(automatic->width() / 2, 0);
    };
    EXPECT_EQ(borderPixel(), accent);
    // Still no selection, but the mark is off. The border must follow the mark and not the missing
    // selection.
    window.picker->present(std::nullopt, EventIcon::travel, false);
    EXPECT_EQ(automatic->accessibleName(), QStringLiteral("自动匹配 · 旅行"));
    EXPECT_NE(borderPixel(), accent);
}

TEST(EventIconPickerTests, EveryControlIsNamedAndTheTitlesFollowTheFontScale) {
    PickerWindow window;
    window.show(EventIcon::termQingming, EventIcon::calendar, false);
    for (const QString& group : IconPickerModel::groupTitles()) {
        EXPECT_EQ(window.find(QStringLiteral("iconPicker.group.") + group)->accessibleName(), group);
    }
    EXPECT_EQ(window.picker->model().group(), EventIcon::Group::terms);
    EXPECT_EQ(window.picker->shownTiles().size(), 24u);
    EXPECT_EQ(window.find(QStringLiteral("iconPicker.tile.term_qingming"))->accessibleName(),
              QStringLiteral("清明图标"));
    // Only one group is shown, yet tile() must give a button for each icon, including those of
    // hidden groups.
    for (const EventIcon icon : EventIcon::allCases()) {
        EXPECT_FALSE(window.picker->tile(icon)->accessibleName().isEmpty()) << icon.rawValue();
    }

    // The first window stays open at scale 1, so both sizes come from laid-out widgets and can be
    // compared directly.
    PickerWindow larger(1.3);
    larger.show(std::nullopt, EventIcon::calendar, true);
    EXPECT_GT(larger.picker->tile(EventIcon::birthday)->height(), window.picker->tile(EventIcon::termQingming)->height());
    EXPECT_GT(larger.picker->automaticEntry()->height(), window.picker->automaticEntry()->height());
}

}  // namespace
}  // namespace kelvo
