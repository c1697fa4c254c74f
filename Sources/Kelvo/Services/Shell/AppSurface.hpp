#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QWidget>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

namespace kelvo {

class AppClock;
class SystemAppearance;
class ThemeStore;
class UserDefaults;

enum class ColorScheme { light, dark };

// Everything the views below a root read from it: one theme for the setting themeId and the
// appearance, the colour scheme it forces or leaves to the desktop, the accent, the base font, and
// the application's zone and Gregorian calendar as of the clock's last counted tick.
struct SurfaceResolution {
    ThemeTokens theme;
    // None: the window follows the desktop.
    std::optional<ColorScheme> preferredScheme;
    ColorScheme effectiveScheme;
    QColor accent;
    // 13 × fontScale logical pixels, kept fractional.
    double baseFontPixelSize;
    QFont baseFont;
    TimeZone timeZone;
    const Calendar* calendar;

    bool isDark() const { return effectiveScheme == ColorScheme::dark; }
};

// The root every window's content is wrapped in. It resolves the surface anew when the theme
// library, the setting themeId, the clock's counted tick or the desktop's colour scheme changes,
// and gives the content the theme's palette and base font.
class AppSurface : public QWidget {
    Q_OBJECT

public:
    static constexpr double baseFontSize = 13;

    struct Sources {
        ThemeStore& themes;
        UserDefaults& defaults;
        AppClock& clock;
        SystemAppearance& appearance;

        static Sources application();
    };

    // On the application's theme store, settings, clock and desktop appearance.
    explicit AppSurface(QWidget* content, QWidget* parent = nullptr);
    AppSurface(QWidget* content, Sources sources, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    const SurfaceResolution& resolution() const { return resolution_; }

    // Dark for a "#RRGGBB…" background whose luminance is below 128, light from 128 up; none for
    // anything else.
    static std::optional<ColorScheme> appearance(std::string_view token);

    static SurfaceResolution resolve(const ThemeTokens& theme, std::string_view themeId, bool systemDark,
                                     const TimeZone& timeZone, const QColor& systemAccent, const QFont& systemFont,
                                     double logicalDpi);
    static SurfaceResolution resolve(std::string_view themeId, bool systemDark, const ThemeStore& themes,
                                     const AppClock& clock, const QColor& systemAccent, const QFont& systemFont,
                                     double logicalDpi);

    // The theme's colours for the widgets that draw with the palette.
    static QPalette themePalette(const SurfaceResolution& resolution, QPalette base);

signals:
    void resolutionChanged();

private:
    void reresolve();

    Sources sources_;
    QWidget* content_;
    std::string themeId_;
    SurfaceResolution resolution_;
};

}  // namespace kelvo
