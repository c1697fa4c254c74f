/*
 * Drives DeepLinkHandler with link strings and checks what each leaves behind: the outcome
 * returned, the router's selection or error, and the menuBarOnly default, which turns false when
 * the main window is to be shown. A link goes in through open, which needs a ready gate at the
 * moment of the call, or through openWhenReady, which holds it until the gate has opened. Each
 * test or table row builds its own LinkHarness, so no selection or flag carries over.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Kelvo/KelvoApp/DeepLinkHandler.hpp"
#include "ShellHarness.hpp"

namespace kelvo {
namespace {

using Outcome = DeepLinkHandler::Outcome;

// Only activeDay is put into the harness's store; trashedDay never is, so a link to it has to end
// as missing.
const UUID activeDay = *UUID::parse("00000000-0000-4000-8000-000000000101");
const UUID trashedDay = *UUID::parse("00000000-0000-4000-8000-000000000102");

struct LinkHarness : testing::ShellHarness {
    // The store is passed as a callable that returns a reference, so a change a test makes to it
    // after construction, such as setting unreadable, is what the handler meets. The lambda
    // captures this, so the harness has to stay where it was built.
    explicit LinkHarness(bool preview) : links(gate, router, [this]() -> LaunchStore& { return store; }, preview) {
        store.days = {{activeDay, QStringLiteral("生日")}};
        // Starts as true so that a later false shows the window was asked for; a dropped link
        // leaves it true.
        defaults.set("menuBarOnly", true);
    }
    DeepLinkHandler links;
};

TEST(DeepLinkHandlerTests, LinksBeforeTheGateIsReadyAreDroppedNotKept) {
    LinkHarness harness(false);
    const QString link = QStringLiteral("kelvo://event/") + QString::fromStdString(activeDay.uuidString());
    EXPECT_EQ(harness.links.open(link), Outcome::notReady);
    harness.gate.becomeReady();
    EXPECT_EQ(harness.router.selectedID(), std::nullopt) << "nothing replayed when the gate opens";
    // The same string succeeds now, so the earlier notReady came from the closed gate and not from
    // the link.
    EXPECT_EQ(harness.links.open(link), Outcome::selected);
    EXPECT_EQ(harness.router.selectedID(), activeDay);
    EXPECT_FALSE(harness.defaults.boolean("menuBarOnly")) << "selecting shows the main window";
}

TEST(DeepLinkHandlerTests, TheLaunchLinkWaitsForTheGateAndOpensOnTheNextTurn) {
    struct Case {
        const char* name;
        QString link;
        bool readyFirst;
        std::optional<UUID> selected;
        bool shown;
    };
    const QString active = QString::fromStdString(activeDay.uuidString());
    const std::vector<Case> cases{
        {"a day's link before ready", "kelvo://event/" + active, false, activeDay, true},
        {"the home link before ready", "kelvo://home", false, std::nullopt, true},
        {"a foreign link before ready", "other://home", false, std::nullopt, false},
        {"a day's link once ready", "kelvo://event/" + active, true, activeDay, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness harness(false);
        if (c.readyFirst) harness.gate.becomeReady();
        harness.links.openWhenReady(c.link);
        if (!c.readyFirst) {
            // Turning the loop while the gate is closed shows that the link waits for the gate
            // itself and is not merely posted to the next turn.
            QCoreApplication::processEvents();
            EXPECT_TRUE(harness.defaults.boolean("menuBarOnly")) << "nothing opens before the gate";
            harness.gate.becomeReady();
            EXPECT_TRUE(harness.defaults.boolean("menuBarOnly")) << "the ready content comes first";
            QCoreApplication::processEvents();
        }
        // With readyFirst no loop turn has run by here, so the link must have opened inside
        // openWhenReady. In the other cases it opened in the processEvents after becomeReady.
        EXPECT_EQ(harness.router.selectedID(), c.selected);
        EXPECT_EQ(!harness.defaults.boolean("menuBarOnly"), c.shown);
        // Moves the selection away and turns the loop once more: a day link that was still held
        // would put activeDay back.
        harness.router.select(trashedDay, std::nullopt);
        QCoreApplication::processEvents();
        EXPECT_EQ(harness.router.selectedID(), trashedDay) << "opened once";
    }
}

TEST(DeepLinkHandlerTests, EachLinkHasItsOutcome) {
    struct Case {
        bool preview;
        QString link;
        Outcome outcome;
    };
    const QString active = QString::fromStdString(activeDay.uuidString());
    const QString trashed = QString::fromStdString(trashedDay.uuidString());
    const std::vector<Case> cases{
        {false, "kelvo://home", Outcome::shownMain},
        {false, "kelvo://home?x=1", Outcome::shownMain},
        {false, "kelvo://home/more/path", Outcome::shownMain},
        {false, "kelvo://event/" + active.toLower(), Outcome::selected},
        {false, "kelvo://event/" + trashed, Outcome::missing},
        {false, "kelvo://event/" + active + "?q=1", Outcome::dropped},
        {false, "kelvo://event/" + active + "/extra", Outcome::dropped},
        {false, "kelvo://event/not-an-id", Outcome::dropped},
        {false, "kelvo://HOME", Outcome::dropped},
        {false, "KELVO://home", Outcome::dropped},
        {false, "kelvo://user@home", Outcome::dropped},
        {false, "kelvo:home", Outcome::dropped},
        {false, "kelvo-preview://home", Outcome::dropped},
        {false, "home", Outcome::dropped},
        {false, "", Outcome::dropped},
        {true, "kelvo://home", Outcome::dropped},
        {true, "kelvo-preview://home", Outcome::shownMain},
        {true, "kelvo-preview://event/" + active, Outcome::selected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString() + (c.preview ? " in the preview" : " in the release"));
        LinkHarness harness(c.preview);
        harness.gate.becomeReady();
        EXPECT_EQ(harness.links.open(c.link), c.outcome);
        // A missing day still brings up the main window, with an error set and nothing selected.
        const bool shown = c.outcome == Outcome::shownMain || c.outcome == Outcome::selected || c.outcome == Outcome::missing;
        EXPECT_EQ(!harness.defaults.boolean("menuBarOnly"), shown);
        EXPECT_EQ(harness.router.selectedID(), c.outcome == Outcome::selected ? std::optional(activeDay) : std::nullopt);
        if (c.outcome == Outcome::missing) EXPECT_EQ(harness.router.error(), QStringLiteral("这个日子已移除或移入回收站。"));
        else EXPECT_EQ(harness.router.error(), std::nullopt);
    }
}

TEST(DeepLinkHandlerTests, AStoreThatCannotBeReadAnswersLikeAMissingDay) {
    LinkHarness harness(false);
    harness.gate.becomeReady();
    // The day is still in the store's list, so missing here comes from the failed read and not
    // from an absent id.
    harness.store.unreadable = true;
    EXPECT_EQ(harness.links.open("kelvo://event/" + QString::fromStdString(activeDay.uuidString())), Outcome::missing);
    EXPECT_EQ(harness.router.error(), QStringLiteral("这个日子已移除或移入回收站。"));
}

}  // namespace
}  // namespace kelvo
