#pragma once

#include <optional>

#include <QString>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// What a number badge shows: the countdown's number with its unit, read as one sentence.
struct NumberBadgeModel {
    std::optional<CountdownResult> countdown;
    // The primary text, or "—" without a countdown.
    QString number;
    // None on the day itself ("今天" needs no unit); empty without a countdown.
    std::optional<QString> unit;
    // The sentence, or "日期无效" without a countdown.
    QString accessibilityLabel;

    // To `targetDate`, else to the day's next occurrence, in the day's display unit.
    static NumberBadgeModel make(const Event& event, Date now, const TimeZone& timeZone,
                                 std::optional<Date> targetDate = std::nullopt);
    static NumberBadgeModel of(std::optional<CountdownResult> countdown);
};

// Everything a countdown badge draws and says for one day at one moment, in the day's display style.
struct BadgeModel {
    static constexpr qreal barWidth = 90;
    static inline const QString pastLabel = QStringLiteral("已经过去");
    static inline const QString noNextDate = QStringLiteral("支持范围内无下一次");

    DisplayStyle style = DisplayStyle::text;
    std::optional<CountdownResult> countdown;
    // 0 to 1, whatever the day reports (NaN counts as 0).
    double progress = 0;
    // The progress in whole percent, halves away from zero.
    int percentage = 0;
    // The text and bar styles' number badge.
    NumberBadgeModel numberBadge;
    // Under the number, bar or ring of a past countdown; never in the percent style.
    bool showsPastLabel = false;
    // The ring's number and its unit run together without spaces (empty: no unit).
    QString ringNumber;
    QString ringUnit;
    // The percent style's "13%" over its caption, the sentence.
    QString percentText;
    QString caption;
    // The sentence, with "，本轮进度 N%" for every style but text.
    QString accessibilityLabel;
    // The sentence alone.
    QString tooltip;

    double barFill() const { return barWidth * progress; }

    static BadgeModel make(const Event& event, Date now, const TimeZone& timeZone);
};

}  // namespace kelvo
