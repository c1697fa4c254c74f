/*
 * Runs MainWindowProbe::configure on plain widgets to see what it does to a main window: it
 * registers the window with the controller, sets title and minimum size, applies a one-time
 * height, restores a saved frame and may hide the window at startup. The height marker and the
 * saved frames live in UserDefaults, so what a later window gets depends on what earlier ones left
 * there. Frames are saved when a window is shown and hidden.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "Kelvo/Services/Shell/MainWindowProbe.hpp"

namespace kelvo {
namespace {

// Delivers the calls already queued without running an event loop, so a test can look at the
// window before and after that one turn.
void runQueuedCalls() { QCoreApplication::sendPostedEvents(); }

// Shows and hides the window, which is when its frame is kept.
void showAndHide(QWidget& window) {
    window.show();
    window.hide();
}

TEST(MainWindowProbeTests, RegistersTheWindowAndGivesItItsTitleAndSizeLimit) {
    UserDefaults defaults;
    MainWindowController controller;
    QWidget window;

    MainWindowProbe(controller, defaults, {"Kelvo"}, true).configure(&window);

    EXPECT_EQ(controller.mainWindow(), &window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvo"));
    EXPECT_EQ(window.minimumSize(), QSize(640, 460));
}

// "Tall" is 1440 x 900 at the origin, "Short" 1024 x 600 at x = 1440 (screens.json).
TEST(MainWindowProbeTests, TheOneTimeHeightKeepsTheTopAndStaysInsideTheVisibleFrame) {
    // before is set on the window ahead of configure, after is the frame expected from it.
    struct Case {
        const char* name;
        QRect before;
        QRect after;
    };
    // The height is 630 or the screen's height if that is less, and then the top moves only as far
    // as needed. In the last row 500 + 630 = 1130 passes the bottom at 900, so the top becomes 900
    // - 630 = 270. In the second the height is cut to 600, which fits the screen only from 0.
    const std::vector<Case> cases{
        {"inside a 900 high screen: 630 high, top kept", {100, 100, 800, 700}, {100, 100, 800, 630}},
        {"on a 600 high screen: 600 high on its bottom", {1500, 20, 800, 500}, {1500, 0, 800, 600}},
        {"top above the visible frame moves down to it", {100, -80, 800, 500}, {100, 0, 800, 630}},
        {"bottom kept off the area below the visible frame", {100, 500, 800, 300}, {100, 270, 800, 630}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults;
        MainWindowController controller;
        QWidget window;
        window.setGeometry(c.before);

        MainWindowProbe(controller, defaults, {"Kelvo"}, true).configure(&window);

        EXPECT_EQ(window.frameGeometry(), c.after);
        // The marker that keeps the height from being applied again.
        EXPECT_EQ(defaults.object("mainWindowHeightV4Applied"), DefaultsValue(true));
    }
}

// The first window uses up the one-time height and is then resized to 800. The second must come
// back at 800, not 630, which shows that the saved frame wins once the marker is set.
TEST(MainWindowProbeTests, TheHeightIsAppliedOnceAndLaterWindowsTakeTheSavedFrame) {
    UserDefaults defaults;
    MainWindowController controller;
    const MainWindowProbe probe(controller, defaults, {"Kelvo"}, true);
    QWidget first;
    first.setGeometry(100, 100, 800, 700);
    probe.configure(&first);
    first.setGeometry(120, 40, 900, 800);
    // Saves the frame; without it the second window would find none.
    showAndHide(first);

    QWidget second;
    probe.configure(&second);

    EXPECT_EQ(second.geometry(), QRect(120, 40, 900, 800));
}

// The two probes share defaults and controller and differ only in the last argument, which selects
// the name the frame is saved under.
TEST(MainWindowProbeTests, PreviewAndReleaseKeepTheirFramesApart) {
    UserDefaults defaults;
    // Marks the one-time height as done, otherwise the windows 500 and 520 high would be made 630
    // high first.
    defaults.set("mainWindowHeightV4Applied", true);
    MainWindowController controller;
    const MainWindowProbe preview(controller, defaults, {"Kelvo"}, true);
    const MainWindowProbe release(controller, defaults, {"Kelvo"}, false);
    QWidget previewWindow;
    previewWindow.setGeometry(100, 100, 700, 500);
    preview.configure(&previewWindow);
    showAndHide(previewWindow);
    QWidget releaseWindow;
    releaseWindow.setGeometry(300, 200, 760, 520);
    release.configure(&releaseWindow);
    EXPECT_EQ(releaseWindow.geometry(), QRect(300, 200, 760, 520)) << "nothing saved under the release name yet";
    showAndHide(releaseWindow);

    QWidget nextPreview;
    preview.configure(&nextPreview);
    QWidget nextRelease;
    release.configure(&nextRelease);

    EXPECT_EQ(nextPreview.geometry(), QRect(100, 100, 700, 500));
    EXPECT_EQ(nextRelease.geometry(), QRect(300, 200, 760, 520));
    // One entry for each of the two names.
    EXPECT_TRUE(defaults.object("KelvoPreviewMain") && defaults.object("KelvoMainV2"));
}

// The argument is compared as a whole and hides the window within configure. The menuBarOnly
// setting hides it through a queued call, so it is still visible when configure returns.
TEST(MainWindowProbeTests, StartingInTheTrayHidesTheWindow) {
    struct Case {
        const char* name;
        QStringList arguments;
        bool menuBarOnly;
        bool visibleAtOnce;
        bool visibleOneTurnLater;
    };
    const std::vector<Case> cases{
        {"--background hides at once", {"Kelvo", "--background"}, false, false, false},
        {"an argument only containing it does not count", {"Kelvo", "--backgroundx"}, false, true, true},
        {"menuBarOnly hides one turn later", {"Kelvo"}, true, true, false},
        {"neither", {"Kelvo"}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults;
        defaults.set("menuBarOnly", c.menuBarOnly);
        MainWindowController controller;
        QWidget window;
        // Shown first, so that being hidden afterwards is the probe's doing.
        window.show();

        MainWindowProbe(controller, defaults, c.arguments, true).configure(&window);
        EXPECT_EQ(window.isVisible(), c.visibleAtOnce);
        runQueuedCalls();
        EXPECT_EQ(window.isVisible(), c.visibleOneTurnLater);
        // A hidden window stays registered, so the controller can still find it.
        EXPECT_EQ(controller.mainWindow(), &window);
    }
}

// That a window is done is known beyond the single probe: a second probe with another controller
// leaves it alone as well.
TEST(MainWindowProbeTests, AWindowIsConfiguredOnlyOnce) {
    UserDefaults defaults;
    MainWindowController controller;
    const MainWindowProbe probe(controller, defaults, {"Kelvo"}, true);
    QWidget window;
    probe.configure(&window);
    // A second configuration would put the title back to "Kelvo", which makes it visible here.
    window.setWindowTitle("Renamed");
    MainWindowController other;

    MainWindowProbe(other, defaults, {"Kelvo"}, true).configure(&window);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Renamed"));
    EXPECT_EQ(other.mainWindow(), nullptr);
}

}  // namespace
}  // namespace kelvo
