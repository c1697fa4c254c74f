#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {

// The choices of the weekday rule's three menus and their labels.
class WeekdayFieldRules {
public:
    WeekdayFieldRules() = delete;

    static constexpr std::string_view note = EditorTexts::weekdayNote;

    // 1 to 12.
    static std::vector<std::int64_t> months();
    // "5 月".
    static std::string monthLabel(std::int64_t month);
    // 1 to 5, then -1 for the last.
    static std::vector<std::int64_t> ordinals();
    // "第二个", "最后一个".
    static std::string ordinalLabel(std::int64_t ordinal);
    // 1 (Sunday) to 7.
    static std::vector<std::int64_t> weekdays();
    // "星期日" for 1.
    static std::string weekdayLabel(std::int64_t weekday);
};

}  // namespace kelvo
