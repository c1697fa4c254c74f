#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/CivilDate.hpp"

namespace kelvo::testing {

inline const TimeZone& shanghai() {
    static const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    return zone;
}

// A wall time in Shanghai (UTC+8 all year).
inline Date shanghaiDate(int year, int month, int day, int hour = 0, int minute = 0) {
    return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(year, month, day) * 86400 +
                                                          (hour - 8) * 3600 + minute * 60));
}

// A solar day counted in days, drawn as given, without repetition unless one is set.
inline Event kitDay(std::string name, Date target, DisplayStyle style = DisplayStyle::text,
                    Recurrence recurrence = Recurrence::none) {
    return Event({
        .id = UUID::random(),
        .name = std::move(name),
        .calendarKind = CalendarKind::solar,
        .targetDate = target,
        .lunarMonth = std::nullopt,
        .lunarDay = std::nullopt,
        .isLeapMonth = std::nullopt,
        .recurrence = recurrence,
        .startDate = std::nullopt,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = "",
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = std::nullopt,
        .displayUnit = DisplayUnit::day,
        .displayStyle = style,
        .createdAt = shanghaiDate(2020, 1, 1),
        .deletedAt = std::nullopt,
    });
}

// The fallback theme with some fields changed.
inline ThemeTokens themeWith(double fontScale, std::string accent = "auto") {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.fontScale = fontScale;
    theme.accent = std::move(accent);
    return theme;
}

// A root carrying the theme, in Shanghai time, with the given custom images.
inline std::unique_ptr<QWidget> themedRoot(ThemeTokens theme, bool dark = false, bool reduceMotion = false) {
    auto root = std::make_unique<QWidget>();
    KEnv env;
    env.theme = std::move(theme);
    env.dark = dark;
    env.reduceMotion = reduceMotion;
    env.timeZone = [] { return shanghai(); };
    KEnv::install(root.get(), std::move(env));
    return root;
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// `color` at `opacity` over `background`, as a pixel would show it.
inline QColor over(const QColor& color, qreal opacity, const QColor& background) {
    const qreal a = color.alphaF() * opacity;
    const auto mix = [a](int top, int bottom) { return static_cast<int>(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

}  // namespace kelvo::testing

namespace kelvo::testing {

// The widget and its children drawn over `background`, one pixel per point.
inline QImage snapshot(QWidget& widget, const QColor& background = Qt::white) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace kelvo::testing
