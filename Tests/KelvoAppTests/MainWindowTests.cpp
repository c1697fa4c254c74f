/*
 * Exercises MainWindow against a gate the tests open by hand: it shows a waiting page until
 * becameReady, then takes one widget from its content factory and switches to it. Closing only
 * hides it. Two tests follow data through the window: a router error into the alert and back out
 * on dismissal, and the content surface's palette into the menu bar and its menus.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>

#include "Kelvo/KelvoApp/MainWindow.hpp"
#include "Kelvo/KelvoApp/ReadyContent.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "ShellHarness.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

struct WindowHarness : testing::ShellHarness {
    WindowHarness()
        : window(gate, [this] {
              // Counted so that a test can tell whether a repeated ready signal built the content
              // again.
              ++contentsMade;
              auto* content = new QWidget;
              // The name is what tells this page from waitingView when a test asks for
              // currentPage.
              content->setObjectName(QStringLiteral("readyContent"));
              return content;
          }) {}

    QWidget* currentPage() const { return window.findChild<QStackedWidget*>()->currentWidget(); }

    // Declared ahead of window because members are initialised in this order, and the factory
    // given to the window writes to it.
    int contentsMade = 0;
    MainWindow window;
};

TEST(MainWindowTests, ShowsTheWaitingViewUntilReadyThenSwitchesOnce) {
    WindowHarness harness;
    EXPECT_EQ(harness.window.windowTitle(), QStringLiteral("Kelvo"));
    EXPECT_EQ(harness.window.size(), QSize(760, 630));
    EXPECT_EQ(harness.window.minimumSize(), QSize(640, 460));
    EXPECT_EQ(harness.currentPage()->objectName(), QStringLiteral("waitingView"));

    auto* openOffline = harness.window.findChild<QPushButton*>(QStringLiteral("openOfflineButton"));
    ASSERT_NE(openOffline, nullptr);
    EXPECT_EQ(openOffline->text(), QStringLiteral("先以本地副本打开"));
    // The click alone opens the gate and switches the page; no event loop turn is needed before
    // the checks.
    openOffline->click();
    EXPECT_TRUE(harness.gate.ready());
    EXPECT_EQ(harness.currentPage()->objectName(), QStringLiteral("readyContent"));

    // Sends the signal again by hand, as the window must not depend on the gate emitting it just
    // once.
    emit harness.gate.becameReady();
    EXPECT_EQ(harness.contentsMade, 1);
}

TEST(MainWindowTests, ClosingHidesTheWindowAndKeepsIt) {
    WindowHarness harness;
    harness.window.show();
    // A QPointer turns null when its object is deleted, so it tells a hidden window from a
    // destroyed one. close() returns false because the window does not accept being closed.
    QPointer<MainWindow> window(&harness.window);
    EXPECT_FALSE(harness.window.close());
    EXPECT_FALSE(harness.window.isVisible());
    EXPECT_FALSE(window.isNull());
}

TEST(MainWindowTests, TheRoutersErrorShowsInTheKitAlertOverTheReadyContentAndClearsWhenDismissed) {
    testing::ShellHarness shell;
    MainWindow window(shell.gate, [&shell] { return makeReadyContent(new QWidget, shell.router, shell.windows); });
    window.show();
    shell.gate.becomeReady();
    shell.router.setError(QStringLiteral("这个日子已移除或移入回收站。"));
    // Several turns leave room for work that is posted from within an earlier turn before the
    // overlay is looked up.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();

    auto* host = window.readyContent()->findChild<KOverlayHost*>();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->store().entries().size(), 1u);
    EXPECT_EQ(host->store().entries().front().title, QStringLiteral("操作未完成"));
    auto* alert = host->store().window(host->store().entries().front().id)->findChild<KAlertContent*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message()->text(), QStringLiteral("这个日子已移除或移入回收站。"));
    // Dismissing has to clear both sides: the router's error and the overlay entry. An error left
    // in the router would outlast the alert that showed it.
    alert->actions().front()->click();
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    EXPECT_EQ(shell.router.error(), std::nullopt);
    EXPECT_TRUE(host->store().entries().empty());
}

TEST(MainWindowTests, TheMenuBarAndItsMenusTakeTheSurfacesColours) {
    testing::ShellHarness shell;
    testing::TemporaryFolder folder;
    UserDefaults defaults;
    SystemEvents events;
    SystemAppearance appearance{false};
    ThemeStore themes{folder.path(), defaults};
    AppClock clock{Date(800'000'000), TimeZone::utc(), defaults, events};
    // Filled in by the factory, so it stays null until the gate is ready.
    AppSurface* surface = nullptr;
    // Declared after the stores, clock and appearance, so the window and the surface inside it are
    // destroyed before them.
    MainWindow window(shell.gate, [&] {
        surface = new AppSurface(new QLabel, {themes, defaults, clock, appearance});
        return surface;
    });
    // The menu is added before any surface exists, so it has to receive the colours later, when
    // the content arrives.
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("文件"));
    shell.gate.becomeReady();
    ASSERT_NE(surface, nullptr);

    const auto expectSurfaceColours = [&](const char* scheme) {
        SCOPED_TRACE(scheme);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Highlight}) {
            EXPECT_EQ(window.menuBar()->palette().color(role), surface->palette().color(role)) << role;
            EXPECT_EQ(file->palette().color(role), surface->palette().color(role)) << role;
        }
    };
    expectSurfaceColours("light");
    appearance.setDark(true);
    // Makes sure the surface itself went dark; otherwise the comparison below could pass with both
    // sides still light.
    ASSERT_TRUE(surface->resolution().isDark());
    // Lightness runs from 0 to 255, so below 128 is the darker half.
    EXPECT_LT(window.menuBar()->palette().color(QPalette::Window).lightness(), 128) << "a dark bar in dark mode";
    expectSurfaceColours("dark");
    // Only the stored theme id changes here, and the new palette must still reach the bar and the
    // existing menu.
    defaults.set("themeId", "paper");
    expectSurfaceColours("a chosen theme");
}

}  // namespace
}  // namespace kelvo
