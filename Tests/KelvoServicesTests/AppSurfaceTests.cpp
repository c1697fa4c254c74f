/*
 * Checks how AppSurface turns a theme, the desktop's appearance and the clock's zone into the
 * scheme, accent, font and calendar its content uses. The first tests call the static resolve()
 * with fixed inputs and need no widget. The later ones build a surface over real stores, change
 * one source at a time and read the resolution straight afterwards, without running the event
 * loop, so updates have to arrive within the change itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo {
namespace {

// Differs from every accent written in the cases below, so falling back to it cannot be mistaken
// for a parsed colour.
const QColor systemAccent(0x12, 0x34, 0x56);

// Starts from the light system theme and replaces only what a case varies. Its id is changed too,
// so it is not taken for the system theme.
ThemeTokens themeWith(std::string background, std::string accent = "auto", double fontScale = 1) {
    ThemeTokens theme = ThemeStore::systemTheme(false);
    theme.id = "custom";
    theme.background = std::move(background);
    theme.accent = std::move(accent);
    theme.fontScale = fontScale;
    return theme;
}

SurfaceResolution resolved(const ThemeTokens& theme, std::string_view themeId = "custom", bool systemDark = false) {
    return AppSurface::resolve(theme, themeId, systemDark, TimeZone::utc(), systemAccent, QFont(), 96);
}

// A grey has the luminance of its channels: 0x80 is 128 and light, 0x7F is 127 and dark. Full
// green is light although its plain average is only 85, so the channels must be weighted. A value
// without the hash, with three digits or with a letter outside hex forces nothing.
TEST(AppSurfaceTests, TheBackgroundsLuminanceForcesAScheme) {
    const struct {
        const char* background;
        std::optional<ColorScheme> preferred;
    } cases[] = {
        {"#808080", ColorScheme::light},  // luminance exactly 128
        {"#7F7F7F", ColorScheme::dark},
        {"#FFFFFF80", ColorScheme::light},  // judged by its first six digits
        {"#000000", ColorScheme::dark},
        {"#00FF00", ColorScheme::light},
        {"auto", std::nullopt},
        {"808080", std::nullopt},
        {"#FFF", std::nullopt},
        {"#80808G", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.background);
        // Run under both desktop settings, because a forced scheme must win over either, and an
        // unforced one must follow each.
        for (const bool systemDark : {false, true}) {
            const auto resolution = resolved(themeWith(entry.background), "custom", systemDark);
            EXPECT_EQ(resolution.preferredScheme, entry.preferred);
            const ColorScheme desktop = systemDark ? ColorScheme::dark : ColorScheme::light;
            EXPECT_EQ(resolution.effectiveScheme, entry.preferred.value_or(desktop));
        }
    }
}

TEST(AppSurfaceTests, TheSystemThemeNeverForcesAScheme) {
    for (const bool systemDark : {false, true}) {
        const auto resolution = resolved(ThemeStore::systemTheme(systemDark), "system", systemDark);
        EXPECT_FALSE(resolution.preferredScheme);
        EXPECT_EQ(resolution.isDark(), systemDark);
    }
}

// Blanks around the value and the case of its digits do not matter. In an eight-digit accent the
// last two digits are the alpha, while for a background they are ignored. Anything else gives the
// system accent.
TEST(AppSurfaceTests, TheAccentFollowsTheHexRuleElseTheSystemAccent) {
    const struct {
        const char* accent;
        QColor expected;
    } cases[] = {
        {"#FF8000", QColor(0xFF, 0x80, 0x00)},
        {" #ff8000\t", QColor(0xFF, 0x80, 0x00)},
        {"#FF800080", QColor(0xFF, 0x80, 0x00, 0x80)},
        {"auto", systemAccent},
        {"orange", systemAccent},
        {"#F80", systemAccent},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.accent);
        // Compared as rgba values, which include the alpha.
        EXPECT_EQ(resolved(themeWith("#FFFFFF", entry.accent)).accent.rgba(), entry.expected.rgba());
    }
}

// The base of 13 pixels times 1.2 is 15.6. QFont takes whole pixels only, so the font carries the
// size in points: 15.6 * 72 / 96 = 11.7 at 96 dpi. Rounding to 16 pixels would fail here.
TEST(AppSurfaceTests, TheBaseFontKeepsAFractionalPixelSize) {
    const auto resolution = resolved(themeWith("#FFFFFF", "auto", 1.2));
    EXPECT_DOUBLE_EQ(resolution.baseFontPixelSize, 15.6);
    EXPECT_NEAR(resolution.baseFont.pointSizeF() * 96 / 72, 15.6, 1e-9);
    EXPECT_DOUBLE_EQ(resolved(themeWith("#FFFFFF")).baseFontPixelSize, 13);
}

// The order of the members matters: the theme store needs the folder and the defaults, and the
// clock needs the defaults and the events.
class AppSurfaceObjectTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    UserDefaults defaults;
    SystemEvents events;
    SystemAppearance appearance{false};
    ThemeStore themes{folder.path(), defaults};
    AppClock clock{Date(800'000'000), *TimeZone::named("Asia/Shanghai"), defaults, events};
};

TEST_F(AppSurfaceObjectTest, TheSystemThemeFollowsTheDesktopAppearance) {
    AppSurface surface(new QLabel(QStringLiteral("内容")), {themes, defaults, clock, appearance});
    // Attached after construction, so only the later change is counted.
    QSignalSpy changes(&surface, &AppSurface::resolutionChanged);
    EXPECT_FALSE(surface.resolution().isDark());
    // Kept from before the switch, to show that the content's palette really changed.
    const QColor lightWindow = surface.palette().color(QPalette::Window);

    appearance.setDark(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(surface.resolution().isDark());
    EXPECT_FALSE(surface.resolution().preferredScheme);
    EXPECT_EQ(surface.resolution().theme, ThemeStore::systemTheme(true));
    EXPECT_NE(surface.content()->palette().color(QPalette::Window), lightWindow) << "the content takes the palette";
}

TEST_F(AppSurfaceObjectTest, AChosenThemeAndTheClocksZoneReachTheSurface) {
    AppSurface surface(new QLabel, {themes, defaults, clock, appearance});
    EXPECT_EQ(surface.resolution().timeZone.identifier(), "Asia/Shanghai");

    defaults.set("themeId", "night");
    EXPECT_EQ(surface.resolution().theme.id, "night");
    EXPECT_EQ(surface.resolution().preferredScheme, ColorScheme::dark) << "night's background is dark";
    EXPECT_EQ(surface.palette().color(QPalette::Window), QColor(0x14, 0x18, 0x1D));

    // The instant stays the same and only the zone moves, so the new calendar can come from
    // nothing else.
    clock.advance(Date(800'000'000), *TimeZone::named("Europe/Paris"), true);
    EXPECT_EQ(surface.resolution().timeZone.identifier(), "Europe/Paris");
    // Compares addresses, so gregorianCalendar has to return the same object each time it is asked
    // for a zone.
    EXPECT_EQ(surface.resolution().calendar, &DateEngine::gregorianCalendar(*TimeZone::named("Europe/Paris")));
}

}  // namespace
}  // namespace kelvo
