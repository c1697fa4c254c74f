#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

class EditorModel;

// The countdown block of a draft whose date resolves.
struct PreviewCountdown {
    // The throw-away day the badges draw; never stored.
    Event event;
    // The text style counts with the plain number badge; the progress styles with their own badge.
    bool numberBadge = true;
    // The next occurrence, or the note that there is none in the supported range.
    std::string nextDate;
    // A lunar day's resolved date in lunar terms ("闰二月初一").
    std::optional<std::string> lunarDate;
};

// The preview card of the editor's draft, worked out at `now` without a screen.
struct PreviewCardContent {
    static constexpr std::string_view heading = EditorTexts::previewHeading;
    static constexpr std::string_view unnamed = EditorTexts::unnamedDay;
    static constexpr std::string_view noDate = EditorTexts::previewNoDate;
    static constexpr std::string_view noNextDate = EditorTexts::previewNoNextDate;
    static constexpr std::string_view pinToggle = EditorTexts::pinToggle;
    static constexpr double numberSize = 42;
    static constexpr int iconSide = 44;

    // As typed; only an empty name gives way to the placeholder.
    std::string name;
    // None while the draft's date does not resolve.
    std::optional<PreviewCountdown> countdown;

    static PreviewCardContent make(const EditorModel& model, Date now);
};

// A new day built from the draft with `date` as its target: its countdown fields and repetition,
// no reminder, note or icon, created when the edited day was (else `now`).
Event previewEvent(const EditorModel& model, Date date, Date now);

}  // namespace kelvo
