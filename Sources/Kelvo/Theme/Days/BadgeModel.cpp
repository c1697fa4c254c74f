/*
 * Works out the texts and numbers of a countdown badge from an event and a given moment, so
 * drawing code has nothing left to compute. BadgeModel::make() finds the next date, computes the
 * countdown and passes it to NumberBadgeModel::of(), which also serves number badges made on their
 * own. A missing date is not an error: it runs through as an empty countdown and ends in
 * placeholder texts.
 */
#include "Kelvo/Theme/Days/BadgeModel.hpp"

#include <algorithm>
#include <cmath>

#include "KelvoCore/Dates/CountdownEngine.hpp"

namespace kelvo {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// This fallback wording differs from the number badge's own label for a missing countdown.
QString sentenceOf(const std::optional<CountdownResult>& countdown) {
    return countdown ? text(countdown->sentence()) : BadgeModel::noNextDate;
}

}  // namespace

NumberBadgeModel NumberBadgeModel::make(const Event& event, Date now, const TimeZone& timeZone,
                                        std::optional<Date> targetDate) {
    // A given target wins outright, and the event is then not asked for its next date.
    const std::optional<Date> target = targetDate ? targetDate : event.nextDate(now, timeZone);
    if (!target) return of(std::nullopt);
    return of(CountdownEngine::compute(now, *target, event.displayUnit(), timeZone));
}

NumberBadgeModel NumberBadgeModel::of(std::optional<CountdownResult> countdown) {
    NumberBadgeModel model;
    model.countdown = std::move(countdown);
    if (!model.countdown) {
        model.number = QStringLiteral("—");
        model.unit = QString();
        model.accessibilityLabel = QStringLiteral("日期无效");
        return model;
    }
    model.number = text(model.countdown->primaryText());
    // On the day itself unit stays unset, which differs from the empty string used without a
    // countdown.
    if (model.countdown->signedDays != 0) model.unit = text(model.countdown->secondaryText());
    model.accessibilityLabel = text(model.countdown->sentence());
    return model;
}

BadgeModel BadgeModel::make(const Event& event, Date now, const TimeZone& timeZone) {
    BadgeModel model;
    model.style = event.displayStyle();
    const std::optional<Date> next = event.nextDate(now, timeZone);
    if (next) model.countdown = CountdownEngine::compute(now, *next, event.displayUnit(), timeZone);
    model.numberBadge = NumberBadgeModel::of(model.countdown);

    // Without a next date, or when the event reports no progress, the badge counts as 0.
    const double reported = next ? event.progress(*next, now, timeZone).value_or(0) : 0;
    // Clamped before anything is drawn or rounded from it.
    model.progress = std::isnan(reported) ? 0 : std::clamp(reported, 0.0, 1.0);
    // Taken from the clamped value, so it stays within 0 to 100; 0.125 gives 12.5 and rounds to
    // 13.
    model.percentage = static_cast<int>(std::lround(model.progress * 100));

    const bool past = model.countdown && model.countdown->isPast;
    model.showsPastLabel = past && model.style != DisplayStyle::percent;
    model.ringNumber = model.numberBadge.number;
    // Unlike the number badge's unit, this one is filled in on the day itself too.
    if (model.countdown) model.ringUnit = text(model.countdown->secondaryText()).remove(QLatin1Char(' '));
    model.percentText = QString::number(model.percentage) + QLatin1Char('%');
    model.caption = sentenceOf(model.countdown);
    model.tooltip = model.caption;
    model.accessibilityLabel = model.caption;
    // The text style's label stays the bare sentence; for the other styles a missing date still
    // reads out a progress of 0%.
    if (model.style != DisplayStyle::text) {
        model.accessibilityLabel += QStringLiteral("，本轮进度 ") + QString::number(model.percentage) + QLatin1Char('%');
    }
    return model;
}

}  // namespace kelvo
