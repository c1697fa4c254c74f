#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// What the menu-bar status item shows for one day; compared with the previous one to skip
// unchanged updates.
class StatusItemPresentation {
public:
    // Absent when the day has no next date.
    static std::optional<StatusItemPresentation> make(const Event& event, Date now, const TimeZone& timeZone);

    const std::string& name() const { return name_; }
    // "今天", "12天", "3个月5天", "3天前".
    const std::string& countdownText() const { return countdownText_; }
    DisplayStyle displayStyle() const { return displayStyle_; }
    // The way through the current cycle, 0 to 1; 0 for the text style.
    double progress() const { return progress_; }
    const std::string& sentence() const { return sentence_; }

    // "13%" for 0.125: whole percent, halves away from zero.
    std::string percentageText() const;
    // "42% · 12天" for the percent style, the countdown alone for the others.
    std::string valueText() const;
    // The title: the name (more than 9 characters cut to 9 and "…"), " · ", the value.
    std::string labelText() const;
    // "name，sentence，style" and, but for the text style, "，本轮进度 42%".
    std::string accessibilityLabel() const;

    bool operator==(const StatusItemPresentation&) const = default;

private:
    StatusItemPresentation() = default;

    std::string name_;
    std::string countdownText_;
    DisplayStyle displayStyle_ = DisplayStyle::text;
    double progress_ = 0;
    std::string sentence_;
};

}  // namespace kelvo
