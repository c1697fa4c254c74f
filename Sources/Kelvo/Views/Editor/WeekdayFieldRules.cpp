#include "Kelvo/Views/Editor/WeekdayFieldRules.hpp"

#include <array>

namespace kelvo {
namespace {

constexpr std::array<std::string_view, 7> numerals{"一", "二", "三", "四", "五", "六", "日"};

// Out-of-range values only come from a stored rule that is already broken; they read as their number.
std::string numeral(std::int64_t value, std::int64_t first, std::int64_t last, std::size_t offset) {
    if (value < first || value > last) return std::to_string(value);
    return std::string(numerals[static_cast<std::size_t>(value - first) + offset]);
}

}  // namespace

std::vector<std::int64_t> WeekdayFieldRules::months() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

std::string WeekdayFieldRules::monthLabel(std::int64_t month) { return std::to_string(month) + " 月"; }

std::vector<std::int64_t> WeekdayFieldRules::ordinals() { return {1, 2, 3, 4, 5, -1}; }

std::string WeekdayFieldRules::ordinalLabel(std::int64_t ordinal) {
    if (ordinal == -1) return "最后一个";
    return "第" + numeral(ordinal, 1, 5, 0) + "个";
}

std::vector<std::int64_t> WeekdayFieldRules::weekdays() { return {1, 2, 3, 4, 5, 6, 7}; }

std::string WeekdayFieldRules::weekdayLabel(std::int64_t weekday) {
    // Sunday comes first but is named last in the numeral list.
    if (weekday == 1) return "星期日";
    return "星期" + numeral(weekday, 2, 7, 0);
}

}  // namespace kelvo
