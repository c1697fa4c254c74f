#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/MainWindow/SurfaceEnvironment.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// A panel is parented to the main window, beside the surface rather than inside it: it must still
// read the surface's look, before and after the surface enters the window and at every change.
TEST(SurfaceEnvironmentTests, APanelOfTheSurfacesWindowReadsTheSurfacesLook) {
    testing::TemporaryFolder folder;
    UserDefaults defaults;
    SystemEvents events;
    SystemAppearance appearance{false};
    ThemeStore themes{folder.path(), defaults};
    AppClock clock{Date(800'000'000), *TimeZone::named("Asia/Shanghai"), defaults, events};
    defaults.set("themeId", "night");

    auto* surface = new AppSurface(new QLabel, {themes, defaults, clock, appearance});
    followSurface(*surface, [](const std::string&) { return std::optional<QImage>(); });
    QMainWindow window;
    window.setCentralWidget(surface);
    QWidget panel(&window, Qt::Tool);

    EXPECT_EQ(KEnv::of(&panel).theme.id, "night");
    EXPECT_TRUE(KEnv::of(&panel).dark);

    defaults.set("themeId", "system");
    EXPECT_EQ(KEnv::of(&panel).theme, ThemeStore::systemTheme(false));
    EXPECT_FALSE(KEnv::of(&panel).dark);
    EXPECT_EQ(KEnv::of(surface).theme, KEnv::of(&panel).theme);
}

}  // namespace
}  // namespace kelvo
