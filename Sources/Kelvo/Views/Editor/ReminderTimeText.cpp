/*
 * Turns typed text such as "+9:5" into hour 9 and minute 5, and formats the same numbers back as
 * "09:05".
 */
#include "Kelvo/Views/Editor/ReminderTimeText.hpp"

#include <cstdio>
#include <vector>

#include "Kelvo/Views/Editor/WholeNumberText.hpp"

namespace kelvo {

std::optional<ReminderTime> ReminderTimeText::parse(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The text ":9::5:" gives just "9" and "5"; the last pass starts at the end, finds no colon
    // and stops.
    while (start <= text.size()) {
        const std::size_t colon = text.find(':', start);
        const std::size_t end = colon == std::string_view::npos ? text.size() : colon;
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (pieces.size() != 2) return std::nullopt;
    const auto hour = parseWholeNumber<int>(pieces[0]);
    const auto minute = parseWholeNumber<int>(pieces[1]);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return ReminderTime{*hour, *minute};
}

// The range is not checked here; 32 bytes hold even two eleven-character ints.
std::string ReminderTimeText::format(int hour, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

}  // namespace kelvo
