#pragma once

#include <string_view>

#include "KelvoCore/Dates/DisplayUnit.hpp"

namespace kelvo {

class EditorModel;

// What the display fold shows for the editor's draft.
class DisplayFieldRules {
public:
    DisplayFieldRules() = delete;

    static constexpr std::string_view unitTitle = "显示单位";
    static constexpr std::string_view styleTitle = "显示样式";
    static constexpr std::string_view startToggle = "自定义首次起点";
    static constexpr std::string_view startField = "进度起始日期";

    // Every unit is shown; only those the repetition allows can be chosen.
    static bool unitEnabled(const EditorModel& model, DisplayUnit unit);
    // The progress styles start somewhere; the text style does not.
    static bool showsStart(const EditorModel& model);
    static std::string_view startNote(const EditorModel& model);
};

}  // namespace kelvo
