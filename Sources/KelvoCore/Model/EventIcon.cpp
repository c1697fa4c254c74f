/*
 * Supplies the titles, picker tabs and automatic choice of the preset icons. General icons and
 * solar-term icons share one enumeration, so a term and its icon convert into each other by adding
 * or subtracting the index of the first term icon; compile-time checks hold the tables to that
 * layout. The automatic choice starts from the category of the name and looks further only for
 * solar terms, festivals and general days.
 */
#include "KelvoCore/Model/EventIcon.hpp"

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Model/EventCategory.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Indexed by the enumerator's position, so the titles must stay in the order of EventIcon::Case.
// The check below catches a wrong count, but not two titles swapped.
constexpr std::array<std::string_view, 31> generalTitles{
    "生日", "还款", "贷款", "证件", "节日", "日历", "农历", "陪伴",
    "礼物", "旅行", "新家", "出行", "健康", "运动", "休闲", "宠物",
    "工作", "学业", "阅读", "目标", "心愿", "提醒", "记录", "自然",
    "纪念", "追思", "庆祝", "花朵", "劳动", "龙舟", "登高",
};

// The solar-term icons follow the general ones, in term order, each named "term_<term>".
constexpr int firstTermIndex = static_cast<int>(EventIcon::termXiaohan);
static_assert(firstTermIndex == static_cast<int>(generalTitles.size()));
// Requires 31 general icons plus the number of terms to equal the number of raw values, then
// compares each name after the five characters of "term_" with the term at the same offset. Adding
// or reordering terms on one side only stops the build.
static_assert([] {
    if (EventIcon::rawValues.size() != static_cast<std::size_t>(firstTermIndex) + SolarTerm::rawValues.size()) return false;
    for (std::size_t index = 0; index < SolarTerm::rawValues.size(); ++index) {
        const std::string_view icon = EventIcon::rawValues[static_cast<std::size_t>(firstTermIndex) + index];
        if (!icon.starts_with("term_") || icon.substr(5) != SolarTerm::rawValues[index]) return false;
    }
    return true;
}());

// A row with fewer than three keywords leaves the remaining ones empty.
struct FestivalIconRow {
    std::array<std::string_view, 3> keywords;
    EventIcon icon;
};

// Searched top to bottom: the first row with a keyword in the name gives the icon.
constexpr FestivalIconRow festivalIconRows[] = {
    {{"中秋", "元宵"}, EventIcon::moon},
    {{"七夕", "情人", "父亲"}, EventIcon::heart},
    {{"母亲", "妇女"}, EventIcon::flower},
    {{"重阳"}, EventIcon::mountain},
    {{"端午"}, EventIcon::boat},
    {{"植树", "圣诞"}, EventIcon::nature},
    {{"教师"}, EventIcon::reading},
    {{"劳动"}, EventIcon::tools},
    {{"国庆", "建党", "建军"}, EventIcon::flag},
    {{"青年"}, EventIcon::star},
    {{"儿童", "春节"}, EventIcon::gift},
    {{"除夕"}, EventIcon::home},
    {{"腊八"}, EventIcon::coffee},
};

EventIcon festivalIcon(std::string_view name) {
    // Canonically equivalent spellings match, as in the classification.
    const std::string text = unicode::nfc(name);
    // Row order settles names with several festivals: "中秋国庆" gets the moon, because its row comes
    // before the flag's.
    for (const FestivalIconRow& row : festivalIconRows) {
        for (const std::string_view keyword : row.keywords) {
            // Searching for an empty string succeeds at position 0, so without the first test an
            // unfilled keyword would make its row match every name.
            if (!keyword.empty() && text.find(keyword) != std::string::npos) return row.icon;
        }
    }
    return EventIcon::festival;
}

}  // namespace

EventIcon EventIcon::forTerm(SolarTerm term) {
    // The first term, at index 0, gives 31, which is termXiaohan; the next gives 32, termDahan.
    return EventIcon(static_cast<Case>(firstTermIndex + term.index()));
}

std::vector<EventIcon> EventIcon::Group::icons() const {
    switch (*this) {
        // The four written-out tabs together hold all 31 general icons, 8 + 8 + 8 + 7. Nothing
        // checks this, so a new general icon shows in the picker only once it is added to one of
        // them.
        case common: return {birthday, repayment, loan, document, festival, calendar, moon, heart};
        case life: return {gift, travel, home, car, health, fitness, coffee, pet};
        case plans: return {work, study, reading, flag, star, reminder, camera, nature};
        case occasions: return {anniversary, memorial, celebration, flower, tools, boat, mountain};
        case terms: {
            std::vector<EventIcon> icons;
            for (const SolarTerm term : SolarTerm::seasonalOrder()) icons.push_back(forTerm(term));
            return icons;
        }
    }
    return {};
}

std::string_view EventIcon::title() const {
    if (index() < firstTermIndex) return generalTitles[static_cast<std::size_t>(index())];
    // The reverse of forTerm: index 32 is term 1, whose own name serves as the title.
    return SolarTerm(static_cast<SolarTerm::Case>(index() - firstTermIndex)).name();
}

EventIcon EventIcon::automatic(std::string_view name, CalendarKind calendarKind) {
    switch (EventCategory::classify(name)) {
        case EventCategory::birthday: return birthday;
        case EventCategory::repayment: return repayment;
        case EventCategory::loan: return loan;
        case EventCategory::document: return document;
        case EventCategory::anniversary: return anniversary;
        case EventCategory::memorial: return memorial;
        case EventCategory::solarTerm: {
            // The classification matched a trimmed and normalised copy, while this lookup gets the
            // name as passed, so its result is tested before use and nature stands in when it is
            // absent.
            const auto term = SolarTerm::matching(name);
            return term ? forTerm(*term) : EventIcon(nature);
        }
        // Only here does the calendar kind matter; a recognised name gives the same icon for lunar
        // and other days.
        case EventCategory::general: return calendarKind == CalendarKind::lunar ? moon : calendar;
        case EventCategory::festival: return festivalIcon(name);
    }
    return calendar;
}

}  // namespace kelvo
