#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoWidgets/Timelines/DayEntry.hpp"
#include "KelvoWidgets/Timelines/WidgetEnvironment.hpp"

namespace kelvo::widgets {

// The entries both widgets are drawn from.
class DayEntries {
public:
    DayEntries() = delete;

    static constexpr int timelineDays = 8;
    static constexpr int rowLimit = 6;
    static constexpr std::string_view noArchiveMessage = "打开Kelvo，同步你的日子。";
    static constexpr std::string_view unknownIDMessage = "无法识别这个日子\n编辑小组件，重新选择日子。";
    static constexpr std::string_view removedMessage = "这个日子已移除\n编辑小组件，选择另一个日子。";

    // Now and the starts of the next eight days in the archive's zone, each with its rows; a
    // single entry dated now when the archive cannot be read or the id is no UUID. Never empty.
    static std::vector<DayEntry> entries(const WidgetEnvironment& environment, const std::optional<std::string>& eventID,
                                         bool includePast, WidgetAppearance appearance);

    // The gallery's and the placeholder's entry: four sample rows (three for the list), no archive.
    static DayEntry sample(const WidgetEnvironment& environment, bool agenda);
};

}  // namespace kelvo::widgets
