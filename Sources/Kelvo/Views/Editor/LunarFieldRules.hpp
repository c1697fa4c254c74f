#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

class EditorModel;

// What the lunar date fields show for the editor's draft, worked out without a screen.
class LunarFieldRules {
public:
    LunarFieldRules() = delete;

    static constexpr std::string_view yearTitle = "农历年份（春节所在公历年）";
    static constexpr std::string_view yearAccessibleName = "农历年，输入对应春节所在的公历年份，最晚为2100年";
    static constexpr std::string_view missingLeapMonth = "这一年没有所选闰月，请关闭闰月或选择其他年份。";
    static constexpr std::string_view lastYear = "最晚可选农历 2100 年腊月初一（公历 2100-12-31）。";
    static constexpr std::string_view unresolvedDate = "这一年没有所选日期，或已超过 2100-12-31，请调整日期。";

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
