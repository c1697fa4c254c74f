/*
 * Builds Chinese names for lunar months and days from two fixed tables, and joins them into a full
 * description. Numbers count from 1 and table positions from 0, so the range tests must precede
 * each lookup.
 */
#include <array>
#include <string_view>

#include "KelvoCore/Engine/DateEngine.hpp"

namespace kelvo {
namespace {

constexpr std::array<std::string_view, 12> monthNames = {
    "正月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "冬月", "腊月",
};

constexpr std::array<std::string_view, 30> dayNames = {
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十",
};

}  // namespace

// An invalid month gets no leap prefix, because the test returns first.
std::string DateEngine::lunarMonthName(int month, bool isLeap) {
    if (month < 1 || month > 12) return "未知月";
    std::string name = isLeap ? "闰" : "";
    name += monthNames[static_cast<size_t>(month - 1)];
    return name;
}

std::string DateEngine::lunarDayName(int day) {
    if (day < 1 || day > 30) return "未知日";
    return std::string(dayNames[static_cast<size_t>(day - 1)]);
}

// Leap month 4, day 21 gives "闰四月廿一".
std::string DateEngine::lunarDescription(const LunarComponents& components) {
    return lunarMonthName(components.month, components.isLeapMonth) + lunarDayName(components.day);
}

}  // namespace kelvo
