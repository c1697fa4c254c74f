#include "Kelvo/Services/Shell/AppSurface.hpp"

#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>

#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Themes/HexColor.hpp"
#include "KelvoPlatform/Appearance/SystemAppearance.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

constexpr std::string_view systemThemeID = "system";

std::string themeIdOf(const UserDefaults& defaults) { return defaults.string("themeId").value_or("system"); }

std::optional<QColor> colorOf(std::string_view token) {
    const auto hex = HexColor::parse(token);
    if (!hex) return std::nullopt;
    QColor color(hex->red, hex->green, hex->blue);
    color.setAlphaF(hex->alpha);
    return color;
}

}  // namespace

AppSurface::Sources AppSurface::Sources::application() {
    return {ThemeStore::shared(), UserDefaults::standard(), AppClock::shared(), SystemAppearance::shared()};
}

AppSurface::AppSurface(QWidget* content, QWidget* parent) : AppSurface(content, Sources::application(), parent) {}

AppSurface::AppSurface(QWidget* content, Sources sources, QWidget* parent)
    : QWidget(parent), sources_(sources), content_(content), themeId_(themeIdOf(sources.defaults)),
      resolution_(resolve(themeId_, sources.appearance.isDark(), sources.themes, sources.clock,
                          QApplication::palette().color(QPalette::Highlight), QApplication::font(),
                          logicalDpiY())) {
    setObjectName(QStringLiteral("appSurface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) layout->addWidget(content);
    setPalette(themePalette(resolution_, QApplication::palette()));
    setFont(resolution_.baseFont);
    connect(&sources.themes, &ThemeStore::themesChanged, this, &AppSurface::reresolve);
    connect(&sources.clock, &AppClock::nowChanged, this, &AppSurface::reresolve);
    connect(&sources.appearance, &SystemAppearance::changed, this, &AppSurface::reresolve);
    connect(&sources.defaults, &UserDefaults::didChange, this, [this] {
        std::string themeId = themeIdOf(sources_.defaults);
        if (themeId == themeId_) return;
        themeId_ = std::move(themeId);
        reresolve();
    });
}

std::optional<ColorScheme> AppSurface::appearance(std::string_view token) {
    if (token.size() < 7 || token.front() != '#') return std::nullopt;
    unsigned value = 0;
    for (const char digit : token.substr(1, 6)) {
        int nibble = -1;
        if (digit >= '0' && digit <= '9') nibble = digit - '0';
        if (digit >= 'a' && digit <= 'f') nibble = digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
        if (nibble < 0) return std::nullopt;
        value = value << 4 | static_cast<unsigned>(nibble);
    }
    const double luminance = 0.2126 * (value >> 16 & 0xFF) + 0.7152 * (value >> 8 & 0xFF) + 0.0722 * (value & 0xFF);
    return luminance < 128 ? ColorScheme::dark : ColorScheme::light;
}

SurfaceResolution AppSurface::resolve(const ThemeTokens& theme, std::string_view themeId, bool systemDark,
                                      const TimeZone& timeZone, const QColor& systemAccent, const QFont& systemFont,
                                      double logicalDpi) {
    const std::optional<ColorScheme> preferred =
        themeId == systemThemeID ? std::nullopt : appearance(theme.background);
    const ColorScheme effective = preferred.value_or(systemDark ? ColorScheme::dark : ColorScheme::light);
    const double pixelSize = baseFontSize * theme.fontScale;
    QFont font = systemFont;
    // Pixel sizes are whole numbers in Qt; points keep the fraction.
    font.setPointSizeF(pixelSize * 72.0 / logicalDpi);
    font.setWeight(QFont::Normal);
    return {
        .theme = theme,
        .preferredScheme = preferred,
        .effectiveScheme = effective,
        .accent = theme.accent == "auto" ? systemAccent : colorOf(theme.accent).value_or(systemAccent),
        .baseFontPixelSize = pixelSize,
        .baseFont = font,
        .timeZone = timeZone,
        .calendar = &DateEngine::gregorianCalendar(timeZone),
    };
}

SurfaceResolution AppSurface::resolve(std::string_view themeId, bool systemDark, const ThemeStore& themes,
                                      const AppClock& clock, const QColor& systemAccent, const QFont& systemFont,
                                      double logicalDpi) {
    const ThemeTokens theme = themes.theme(std::string(themeId), systemDark);
    return resolve(theme, themeId, systemDark, clock.timeZone(), systemAccent, systemFont, logicalDpi);
}

QPalette AppSurface::themePalette(const SurfaceResolution& resolution, QPalette base) {
    const ThemeTokens fallback = ThemeStore::systemTheme(resolution.isDark());
    const auto set = [&](std::initializer_list<QPalette::ColorRole> roles, const std::string& token,
                         const std::string& fallbackToken) {
        const auto color = colorOf(token) ? colorOf(token) : colorOf(fallbackToken);
        if (!color) return;
        for (const auto role : roles) base.setColor(role, *color);
    };
    const ThemeTokens& theme = resolution.theme;
    set({QPalette::Window}, theme.background, fallback.background);
    set({QPalette::Base, QPalette::Button}, theme.cardBackground, fallback.cardBackground);
    set({QPalette::AlternateBase}, theme.backgroundSecondary, fallback.backgroundSecondary);
    set({QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, theme.textPrimary, fallback.textPrimary);
    set({QPalette::PlaceholderText}, theme.textTertiary, fallback.textTertiary);
    set({QPalette::HighlightedText}, theme.onAccent, fallback.onAccent);
    base.setColor(QPalette::Highlight, resolution.accent);
    base.setColor(QPalette::Link, resolution.accent);
    return base;
}

void AppSurface::reresolve() {
    resolution_ = resolve(themeId_, sources_.appearance.isDark(), sources_.themes, sources_.clock,
                          QApplication::palette().color(QPalette::Highlight), QApplication::font(), logicalDpiY());
    setPalette(themePalette(resolution_, QApplication::palette()));
    setFont(resolution_.baseFont);
    emit resolutionChanged();
}

}  // namespace kelvo
