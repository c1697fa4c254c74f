/*
 * Checks how AppRouter keeps the selection and editor route, and how it moves the application
 * between its main window and the tray. The harness joins the router to real defaults, an
 * activation policy and a window controller, and writes the router's effects to one log. Overlays
 * in the window tests write to the same log, so a single comparison shows the order of steps
 * across all of them.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "WindowTestSupport.hpp"

namespace kelvo {
namespace {

struct RouterHarness {
    // The effects are set in the constructor's body, when every member exists. They write to the
    // log, which is declared after the router, so they must not run earlier.
    RouterHarness() : router(defaults, policy, windows) {
        router.setEffects({
            .closePanel = [this] { log.push_back("close panel"); },
            .suspendUpdatePresentation = [this] { log.push_back("suspend update prompt"); },
        });
    }

    UserDefaults defaults;
    ActivationPolicy policy{ActivationPolicy::Kind::accessory};
    MainWindowController windows;
    AppRouter router;
    std::vector<std::string> log;
};

TEST(AppRouterTests, StartsWithTheInitialNavigationState) {
    RouterHarness harness;
    const AppRouter& router = harness.router;
    EXPECT_EQ(router.selectedID(), std::nullopt);
    EXPECT_EQ(router.selectedOccurrence(), std::nullopt);
    EXPECT_EQ(router.editor(), std::nullopt);
    EXPECT_FALSE(router.showingFestivals() || router.showingTrash() || router.showingSettings());
    EXPECT_EQ(router.settingsSection(), QStringLiteral("外观"));
    EXPECT_EQ(router.filter(), QStringLiteral("upcoming"));
    EXPECT_EQ(router.error(), std::nullopt);
    // No hook is there until setOpenMain is given one, which is why showMain can find no window to
    // show in a later test.
    EXPECT_FALSE(router.openMain() || router.openPreferences());
}

// Each call must give a new route id, even with an editor already open, so that the second request
// is seen as a change and not as the same editor.
TEST(AppRouterTests, CreatingClearsTheSelectionAndOpensANewEditorEachTime) {
    RouterHarness harness;
    AppRouter& router = harness.router;
    router.select(UUID::random(), Date(800'000'000));
    QSignalSpy editorChanges(&router, &AppRouter::editorChanged);

    router.create(Date(810'000'000));
    // Copied, because the next create replaces the route held by the router.
    const EditorRoute first = *router.editor();
    router.create(std::nullopt);
    const EditorRoute second = *router.editor();

    EXPECT_EQ(router.selectedID(), std::nullopt);
    EXPECT_EQ(router.selectedOccurrence(), std::nullopt);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.initialDate, Date(810'000'000));
    EXPECT_EQ(second.initialDate, std::nullopt);
    EXPECT_EQ(second.eventID, std::nullopt);
    EXPECT_EQ(editorChanges.count(), 2);
}

TEST(AppRouterTests, SelectingWithoutAnOccurrenceClearsTheEarlierOneAndKeepsTheEditor) {
    RouterHarness harness;
    AppRouter& router = harness.router;
    const UUID day = UUID::random();
    // Comes before the selections because create clears the selection.
    router.create(std::nullopt);
    const std::optional<EditorRoute> editor = router.editor();

    router.select(UUID::random(), Date(800'000'000));
    // The missing occurrence must replace the date of the first selection; otherwise the new day
    // would be shown with a date belonging to another.
    router.select(day, std::nullopt);

    EXPECT_EQ(router.selectedID(), day);
    EXPECT_EQ(router.selectedOccurrence(), std::nullopt);
    EXPECT_EQ(router.editor(), editor);
}

// With neither a window nor a hook, the setting and policy still change and the panel still
// closes. The router must cope with there being nothing to front.
TEST(AppRouterTests, ShowingMainWithNoWindowYetLeavesTheTrayModeAndShowsNothing) {
    RouterHarness harness;
    harness.defaults.set("menuBarOnly", true);

    harness.router.showMain();

    EXPECT_EQ(harness.defaults.object("menuBarOnly"), DefaultsValue(false));
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::regular);
    EXPECT_EQ(harness.log, std::vector<std::string>{"close panel"});
}

TEST(AppRouterTests, ShowingMainOpensThroughTheHookThenFrontsTheWindowAndItsOverlays) {
    RouterHarness harness;
    QWidget window;
    testing::RecordingOverlays overlays(harness.log, &window);
    // The hook registers the window only when called, so the router has to look for it after the
    // hook has run, not before.
    harness.router.setOpenMain([&] {
        harness.log.push_back("open main");
        harness.windows.setMainWindow(&window);
        harness.windows.setOverlayWindows(&overlays);
    });

    harness.router.showMain();

    EXPECT_TRUE(window.isVisible());
    // The overlays note whether the main window is visible when they are shown, so this entry also
    // proves that the main window came first.
    EXPECT_EQ(harness.log,
              (std::vector<std::string>{"close panel", "open main", "show overlays over a visible main"}));
}

TEST(AppRouterTests, ReturningToTheTrayHidesTheOverlaysBeforeTheMainWindow) {
    RouterHarness harness;
    harness.policy.set(ActivationPolicy::Kind::regular);
    QWidget window;
    testing::RecordingOverlays overlays(harness.log, &window);
    harness.windows.setMainWindow(&window);
    harness.windows.setOverlayWindows(&overlays);
    window.show();

    harness.router.returnToMenuBar();

    EXPECT_EQ(harness.defaults.object("menuBarOnly"), DefaultsValue(true));
    EXPECT_EQ(harness.policy.current(), ActivationPolicy::Kind::accessory);
    EXPECT_FALSE(window.isVisible());
    // The overlays are hidden while the main window is still visible, the reverse of the order
    // used for showing. The update prompt is suspended last.
    EXPECT_EQ(harness.log, (std::vector<std::string>{"close panel", "hide overlays over a visible main",
                                                     "suspend update prompt"}));
}

TEST(AppRouterTests, AWindowThatWentAwayIsForgotten) {
    RouterHarness harness;
    auto window = std::make_unique<QWidget>();
    harness.windows.setMainWindow(window.get());
    // The controller is not told that the window is gone. Both router calls below must manage
    // without touching the destroyed object, and with no hook set nothing puts a new window in its
    // place.
    window.reset();

    harness.router.returnToMenuBar();
    harness.router.showMain();

    EXPECT_EQ(harness.windows.mainWindow(), nullptr);
}

}  // namespace
}  // namespace kelvo
