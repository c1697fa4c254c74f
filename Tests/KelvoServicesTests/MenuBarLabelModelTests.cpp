/*
 * Tests how MenuBarLabelModel picks the day to feature and the icon that goes with it. LabelWorld
 * supplies days, pin, sort mode and thumbnails as plain fields the test changes; the model takes
 * up such changes to the label when refresh is called, and the tests then read state() and
 * eventIcon(). Listeners hear of a refresh only if the state differs from the one before.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "KelvoCore/Support/InternetDateTime.hpp"
#include "TrayTestSupport.hpp"

namespace kelvo {
namespace {

using testing::dayIn;
using testing::LabelWorld;
using testing::numberedID;

// featured is empty when no day is to be shown, and "*" when several would do and the name is left
// unchecked.
struct FeaturedCase {
    const char* name;
    std::vector<EventReference> days;
    std::optional<UUID> pinnedID;
    std::optional<std::string> featured;
    int todayCount;
};

// A day whose target date lies too far ahead to get a next date, for the case of a pin that has to
// be passed over.
std::shared_ptr<Event> withoutNextDate(int number, std::string name) {
    auto day = dayIn(number, 0, std::move(name));
    // Past the years the calendars cover.
    day->setTargetDate(*parseInternetDateTime("2150-01-01T00:00:00Z"));
    return day;
}

TEST(MenuBarLabelModelTests, FeaturesThePinThenTheNextDayThenThePastOne) {
    // Numbers passed to dayIn are days from today, negative for the past. Of -9 and -2 the latter
    // leads, being the more recent. In the last row two days fall on today, so the count is 2 and
    // the one four days off is left out.
    const std::vector<FeaturedCase> cases{
        {"no days", {}, std::nullopt, std::nullopt, 0},
        {"a pin with a next date beats sooner days", {dayIn(1, 3, "近"), dayIn(2, 40, "钉")}, numberedID(2), "钉", 0},
        {"a pin without a next date is passed over", {withoutNextDate(1, "钉"), dayIn(2, 5, "下一个")}, numberedID(1),
         "下一个", 0},
        {"only past days: the first past one", {dayIn(1, -9, "久远"), dayIn(2, -2, "最近")}, std::nullopt, "最近", 0},
        {"two days today, either featured", {dayIn(1, 0, "甲"), dayIn(2, 0, "乙"), dayIn(3, 4, "丙")}, std::nullopt, "*", 2},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        LabelWorld world;
        world.days = entry.days;
        world.pinnedID = entry.pinnedID;
        MenuBarLabelModel model(world.sources());
        model.refresh();
        const auto& state = model.state();
        if (entry.featured != "*") {
            EXPECT_EQ(state.name, entry.featured);
        }
        EXPECT_EQ(state.presentation.has_value(), entry.featured.has_value());
        EXPECT_EQ(state.todayCount, entry.todayCount);
        if (!entry.featured) {
            // With nothing featured the whole state must equal a default one, so no name or icon
            // may be left behind.
            MenuBarLabelModel::State empty;
            empty.todayCount = entry.todayCount;
            EXPECT_EQ(state, empty);
            EXPECT_FALSE(model.eventIcon());
        }
    }
}

// The mode is changed on a living model, so it has to be read again at each refresh.
TEST(MenuBarLabelModelTests, SortModeDecidesWhichUpcomingDayLeads) {
    LabelWorld world;
    world.days = {dayIn(1, 3, "近"), dayIn(2, 40, "远")};
    MenuBarLabelModel model(world.sources());
    model.refresh();
    EXPECT_EQ(model.state().name, "近");
    world.sortMode = "daysDesc";
    model.refresh();
    EXPECT_EQ(model.state().name, "远");
}

TEST(MenuBarLabelModelTests, AFailingFetchGivesTheEmptyStateAndTheNextRefreshRecovers) {
    LabelWorld world;
    world.days = {dayIn(1, 0, "今天")};
    MenuBarLabelModel model(world.sources());
    model.refresh();
    // Makes sure there was a state to lose before the fetch fails.
    ASSERT_EQ(model.state().todayCount, 1);

    world.fetchFails = true;
    // The failure stays inside refresh. The old label is dropped, not kept, and the next good
    // fetch brings it back.
    EXPECT_NO_THROW(model.refresh());
    EXPECT_EQ(model.state(), MenuBarLabelModel::State());

    world.fetchFails = false;
    model.refresh();
    EXPECT_EQ(model.state().name, "今天");
}

// Walks through the sources of an icon by taking them away or adding them on one model. Glyphs
// come as templates to be tinted, while a thumbnail keeps its own colours.
TEST(MenuBarLabelModelTests, IconsComeFromTheFileThenThePresetThenTheTermThenTheName) {
    LabelWorld world;
    auto term = dayIn(1, 2, "清明");
    term->setSolarTerm(SolarTerm::allCases()[6]);
    world.days = {term};
    MenuBarLabelModel model(world.sources());
    model.refresh();
    // The day has no preset of its own here, so the state takes the icon from its solar term.
    EXPECT_EQ(model.state().presetIcon, EventIcon::forTerm(SolarTerm::allCases()[6]));
    EXPECT_EQ(model.state().presetIcon->rawValue().substr(0, 5), "term_");
    const auto glyph = model.eventIcon();
    ASSERT_TRUE(glyph);
    EXPECT_TRUE(glyph->isTemplate);
    EXPECT_EQ(glyph->size, QSizeF(12.8, 12.8));

    auto custom = dayIn(2, 1, "生日");
    // Names a file the world does not have yet; thumbnailFiles is filled in further down.
    custom->setIconFile("present.png");
    custom->setPresetIcon(EventIcon::forTerm(SolarTerm::allCases()[0]));
    world.days = {custom};
    model.refresh();
    ASSERT_TRUE(model.eventIcon());
    EXPECT_TRUE(model.eventIcon()->isTemplate) << "a missing custom icon file falls back to the glyph";

    // The world holds the same shared event, so changing it here is enough for the next refresh.
    custom->setPresetIcon(std::nullopt);
    model.refresh();
    // The glyph suggested by the name is found in eventIcon and does not show up as a preset in
    // the state.
    EXPECT_FALSE(model.state().presetIcon);
    ASSERT_TRUE(model.eventIcon()) << "the glyph the name suggests";
    EXPECT_TRUE(model.eventIcon()->isTemplate);

    world.thumbnailFiles = {"present.png"};
    // No refresh in between: the thumbnail is looked up when the icon is asked for.
    const auto thumbnail = model.eventIcon();
    ASSERT_TRUE(thumbnail);
    EXPECT_FALSE(thumbnail->isTemplate);
    EXPECT_EQ(thumbnail->pixels.pixelColor(3, 3), QColor(Qt::red));
}

// Both refreshes fetch, but the second finds an equal state and stays silent: 2 fetches, 1 signal.
// Adding a day that falls on today changes the state and gives the second signal.
TEST(MenuBarLabelModelTests, OnlyARealChangeIsAnnounced) {
    LabelWorld world;
    world.days = {dayIn(1, 3, "近")};
    MenuBarLabelModel model(world.sources());
    QSignalSpy changes(&model, &MenuBarLabelModel::stateChanged);
    model.refresh();
    model.refresh();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(world.fetches, 2);

    world.days.push_back(dayIn(2, 0, "今天"));
    model.refresh();
    EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace kelvo
