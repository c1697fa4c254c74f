#pragma once

#include <string_view>

#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "KelvoCore/Dates/DisplayUnit.hpp"

namespace kelvo {

class EditorModel;

// What the display fold shows for the editor's draft.
class DisplayFieldRules {
public:
    DisplayFieldRules() = delete;

    static constexpr std::string_view unitTitle = EditorTexts::displayUnitTitle;
    static constexpr std::string_view styleTitle = EditorTexts::displayStyleTitle;
    static constexpr std::string_view startToggle = EditorTexts::customStartToggle;
    static constexpr std::string_view startField = EditorTexts::progressStartTitle;

    // Every unit is shown; only those the repetition allows can be chosen.
    static bool unitEnabled(const EditorModel& model, DisplayUnit unit);
    // The progress styles start somewhere; the text style does not.
    static bool showsStart(const EditorModel& model);
    static std::string_view startNote(const EditorModel& model);
};

}  // namespace kelvo
