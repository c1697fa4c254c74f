/*
 * Derives from the editor's draft which units can be chosen, whether a start is shown and which
 * note explains it.
 */
#include "Kelvo/Views/Editor/DisplayFieldRules.hpp"

#include <algorithm>

#include "Kelvo/Views/Editor/EditorModel.hpp"

namespace kelvo {

bool DisplayFieldRules::unitEnabled(const EditorModel& model, DisplayUnit unit) {
    const auto units = model.draft().recurrence().availableDisplayUnits();
    return std::find(units.begin(), units.end(), unit) != units.end();
}

bool DisplayFieldRules::showsStart(const EditorModel& model) { return model.draft().displayStyle().needsStartDate(); }

// Only a draft without repetition gets the one-off note; every other recurrence shares the
// repeating one.
std::string_view DisplayFieldRules::startNote(const EditorModel& model) {
    if (model.draft().recurrence() == Recurrence::none) return EditorTexts::oneOffStartNote;
    return EditorTexts::repeatingStartNote;
}

}  // namespace kelvo
