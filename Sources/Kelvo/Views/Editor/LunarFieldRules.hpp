#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

class EditorModel;

// What the lunar date fields show for the editor's draft, worked out without a screen.
class LunarFieldRules {
public:
    LunarFieldRules() = delete;

    static constexpr std::string_view yearTitle = EditorTexts::lunarYearTitle;
    static constexpr std::string_view yearAccessibleName = EditorTexts::lunarYearAccessibleName;
    static constexpr std::string_view missingLeapMonth = EditorTexts::missingLeapMonth;
    static constexpr std::string_view lastYear = EditorTexts::lastLunarYear;
    static constexpr std::string_view unresolvedDate = EditorTexts::unresolvedLunarDate;

    // Only a one-off lunar day is tied to a year.
    static bool showsYear(const EditorModel& model);
    // Off only when it could not be turned on for a one-off day; a switch that is on can always go off.
    static bool leapSwitchEnabled(const EditorModel& model);
    // The notes under the fields, in their fixed order; `now` is when the fields are drawn.
    static std::vector<std::string_view> notes(const EditorModel& model, Date now);
    // "正月" … "腊月" for the cells 1 to 12, never the leap names.
    static std::vector<std::string> monthNames();
    // The year as typed; none for text that is not a whole number, which leaves the year alone.
    static std::optional<std::int64_t> year(std::string_view text);
};

}  // namespace kelvo
