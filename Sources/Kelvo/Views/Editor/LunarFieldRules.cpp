/*
 * Works out what the lunar date controls show by reading the editor's model, and changes nothing.
 * The year rule comes first: the leap switch and two of the three notes depend on it, so a
 * repeating day gets neither of those two.
 */
#include "Kelvo/Views/Editor/LunarFieldRules.hpp"

#include "Kelvo/Views/Editor/EditorModel.hpp"
#include "Kelvo/Views/Editor/WholeNumberText.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"

namespace kelvo {

bool LunarFieldRules::showsYear(const EditorModel& model) { return model.draft().recurrence() == Recurrence::none; }

bool LunarFieldRules::leapSwitchEnabled(const EditorModel& model) {
    return !showsYear(model) || model.leapAvailable() || model.draft().isLeapMonth();
}

std::vector<std::string_view> LunarFieldRules::notes(const EditorModel& model, Date now) {
    const EventDraft& draft = model.draft();
    std::vector<std::string_view> shown;
    if (showsYear(model) && !model.leapAvailable() && draft.isLeapMonth()) shown.push_back(missingLeapMonth);
    if (showsYear(model) && draft.lunarSolarYear() == EventDateRange::maximumYear) shown.push_back(lastYear);
    // Tested apart from the year, so a repeating day can get this note too, and a one-off day can
    // get it together with either note above.
    if (!draft.resolvedDate(now, model.services().timeZone())) shown.push_back(unresolvedDate);
    return shown;
}

std::vector<std::string> LunarFieldRules::monthNames() {
    std::vector<std::string> names;
    for (int month = 1; month <= 12; ++month) names.push_back(DateEngine::lunarMonthName(month, false));
    return names;
}

std::optional<std::int64_t> LunarFieldRules::year(std::string_view text) { return parseWholeNumber<std::int64_t>(text); }

}  // namespace kelvo
