/*
 * Turns one countdown into its display strings; each method tests for a zero day count first, so
 * the stored words play no part on the day itself.
 */
#include "KelvoCore/Dates/CountdownResult.hpp"

#include <algorithm>
#include <string_view>

namespace kelvo {

std::string CountdownResult::primaryText() const {
    if (signedDays == 0) return "今天";
    const std::string_view words(text);
    const auto first = words.find_first_not_of(' ');
    if (first == std::string_view::npos) return "—";
    const auto end = words.find(' ', first);
    return std::string(words.substr(first, end == std::string_view::npos ? end : end - first));
}

std::string CountdownResult::secondaryText() const {
    if (signedDays == 0) return "";
    if (!unitText.empty()) return unitText;
    // Without a unit word the split follows the first space: "3 个月 5 天" leaves "3" to primaryText
    // and gives "个月 5 天" here.
    const auto space = text.find(' ');
    if (space == std::string::npos) return "";
    return text.substr(space + 1);
}

std::string CountdownResult::compactText() const {
    if (signedDays == 0) return "今天";
    // "3 个月 5 天" comes out as "3个月5天".
    std::string compact = text + unitText;
    std::erase(compact, ' ');
    return compact;
}

std::string CountdownResult::sentence() const {
    if (signedDays == 0) return "就是今天";
    std::string body = text;
    if (!unitText.empty()) body += " " + unitText;
    return (isPast ? "已经过去了 " : "还有 ") + body;
}

}  // namespace kelvo
