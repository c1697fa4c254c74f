/*
 * Turns one event at one moment into the texts and progress value of its status item. The factory
 * does the date work and stores the results; the text methods only combine those stored values, so
 * a presentation stays fixed as time passes and a new one has to be made to move the countdown on.
 */
#include "KelvoCore/Engine/StatusItemPresentation.hpp"

#include <cmath>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

constexpr std::size_t maximumLabelNameCharacters = 9;

}  // namespace

std::optional<StatusItemPresentation> StatusItemPresentation::make(const Event& event, Date now,
                                                                   const TimeZone& timeZone) {
    const auto next = event.nextDate(now, timeZone);
    if (!next) return std::nullopt;
    const CountdownResult result = CountdownEngine::compute(now, *next, event.displayUnit(), timeZone);

    StatusItemPresentation presentation;
    presentation.name_ = event.name();
    presentation.countdownText_ = result.compactText();
    if (result.isPast) presentation.countdownText_ += "前";
    presentation.displayStyle_ = event.displayStyle();
    if (presentation.displayStyle_ != DisplayStyle::text) {
        const auto occurrence = event.nextDate(now, timeZone);
        const auto progress = occurrence ? event.progress(*occurrence, now, timeZone) : std::nullopt;
        const double value = progress.value_or(0);
        // Finiteness is tested first because NaN fails both comparisons and would be stored as it
        // is: it has no whole percentage, and it would make a presentation unequal to itself.
        presentation.progress_ = !std::isfinite(value) || value <= 0 ? 0 : value > 1 ? 1 : value;
    }
    presentation.sentence_ = result.sentence();
    return presentation;
}

std::string StatusItemPresentation::percentageText() const {
    return std::to_string(std::lround(progress_ * 100)) + "%";
}

std::string StatusItemPresentation::valueText() const {
    if (displayStyle_ == DisplayStyle::percent) return percentageText() + " · " + countdownText_;
    return countdownText_;
}

std::string StatusItemPresentation::labelText() const {
    std::string label = name_;
    // The cut touches only this copy; name_ stays whole for the accessibility label.
    if (unicode::characterCount(name_) > maximumLabelNameCharacters) {
        label = unicode::characterPrefix(name_, maximumLabelNameCharacters) + "…";
    }
    return label + " · " + valueText();
}

std::string StatusItemPresentation::accessibilityLabel() const {
    std::string label = name_ + "，" + sentence_ + "，" + std::string(displayStyle_.displayName());
    if (displayStyle_ != DisplayStyle::text) label += "，本轮进度 " + percentageText();
    return label;
}

}  // namespace kelvo
