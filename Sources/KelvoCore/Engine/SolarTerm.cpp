/*
 * Gives the 24 terms their Chinese names, seasons and stored recurrence text, and finds a term
 * again from either text. Names and seasons rest on case order: the index picks the name, and the
 * season ranges compare cases. Writing and reading the recurrence text share one prefix, so each
 * undoes the other.
 */
#include "KelvoCore/Engine/SolarTerm.hpp"

#include <algorithm>

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Must stay in case order, since name() indexes it by case: lichun is 2 and finds 立春.
constexpr std::array<std::string_view, 24> names{
    "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
    "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至",
};

constexpr std::string_view recurrencePrefix = "solarTerm:";

}  // namespace

std::string_view SolarTerm::name() const {
    return names[static_cast<std::size_t>(index())];
}

std::string_view SolarTerm::season() const {
    if (*this >= lichun && *this <= guyu) return "春季";
    if (*this >= lixia && *this <= dashu) return "夏季";
    if (*this >= liqiu && *this <= shuangjiang) return "秋季";
    // Winter wraps around the year's end, at indexes 20 to 23 and 0 to 1, so it is the remainder.
    return "冬季";
}

std::string SolarTerm::recurrenceRaw() const {
    return std::string(recurrencePrefix) + std::string(rawValue());
}

std::optional<SolarTerm> SolarTerm::fromRecurrenceRaw(std::string_view raw) {
    // No raw value holds a ":", so a third piece after the term never matches.
    if (!raw.starts_with(recurrencePrefix)) return std::nullopt;
    return fromRawValue(raw.substr(recurrencePrefix.size()));
}

std::optional<SolarTerm> SolarTerm::matching(std::string_view name) {
    // Canonically equivalent text matches too: a compatibility ideograph still names its term.
    const std::string text = unicode::nfc(name);
    for (const SolarTerm term : allCases()) {
        if (text.find(term.name()) != std::string::npos) return term;
    }
    return std::nullopt;
}

std::array<SolarTerm, 24> SolarTerm::seasonalOrder() {
    std::array<SolarTerm, 24> order = allCases();
    std::rotate(order.begin(), order.begin() + SolarTerm(lichun).index(), order.end());
    return order;
}

}  // namespace kelvo
