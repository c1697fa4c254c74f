/*
 * Sorts a day's name into a category by searching it for keywords, and maps that category to an
 * icon. The name is trimmed and normalised once, then tested rule by rule until one matches, so
 * the order of the tests decides names that fit several.
 */
#include "KelvoCore/Model/EventCategory.hpp"

#include <initializer_list>
#include <string>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

template <typename Keywords>
bool containsAny(const std::string& text, const Keywords& keywords) {
    for (const std::string_view keyword : keywords) {
        if (text.find(keyword) != std::string::npos) return true;
    }
    return false;
}

// A braced list cannot deduce the template's parameter, hence this overload. Naming the template
// argument selects the template; a plain call would prefer this overload and recurse forever.
bool containsAny(const std::string& text, std::initializer_list<std::string_view> keywords) {
    return containsAny<std::initializer_list<std::string_view>>(text, keywords);
}

}  // namespace

EventCategory EventCategory::classify(std::string_view name) {
    // Line breaks are not trimmed. Canonically equivalent spellings of a keyword match.
    const std::string text = unicode::nfc(unicode::trimming(name, unicode::WhitespaceSet::whitespaces));
    if (text.empty()) return general;
    if (containsAny(text, {"生日"})) return birthday;
    // Tested before loans: "贷款还款日" also contains "贷" but counts as a repayment.
    if (containsAny(text, {"信用卡", "还款"})) return repayment;
    if (containsAny(text, {"贷", "按揭"})) return loan;
    if (containsAny(text, documentKeywords)) return document;
    // Must precede the anniversary test, so that "逝世十周年" is a memorial although it contains "周年".
    if (containsAny(text, memorialKeywords)) return memorial;
    if (containsAny(text, {"纪念", "周年"})) return anniversary;
    if (SolarTerm::matching(text)) return solarTerm;
    if (containsAny(text, {"节"})) return festival;
    // Catches festivals written without "节", such as "国庆".
    if (containsAny(text, festivalKeywords)) return festival;
    return general;
}

std::optional<EventIcon> EventCategory::defaultIcon() const {
    switch (*this) {
        case birthday: return EventIcon::birthday;
        case repayment: return EventIcon::repayment;
        case loan: return EventIcon::loan;
        case document: return EventIcon::document;
        case festival: return EventIcon::festival;
        case solarTerm: return EventIcon::nature;
        case anniversary: return EventIcon::anniversary;
        case memorial: return EventIcon::memorial;
        case general: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kelvo
