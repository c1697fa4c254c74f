/*
 * Supplies the numbers offered for a yearly weekday rule, in menu order, and leaves their wording
 * to EditorTexts.
 */
#include "Kelvo/Views/Editor/WeekdayFieldRules.hpp"

namespace kelvo {

std::vector<std::int64_t> WeekdayFieldRules::months() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

std::string WeekdayFieldRules::monthLabel(std::int64_t month) { return EditorTexts::monthLabel(month); }

// -1 is a choice of its own because a month's last such weekday may be its fourth or its fifth.
std::vector<std::int64_t> WeekdayFieldRules::ordinals() { return {1, 2, 3, 4, 5, -1}; }

std::string WeekdayFieldRules::ordinalLabel(std::int64_t ordinal) { return EditorTexts::ordinalLabel(ordinal); }

std::vector<std::int64_t> WeekdayFieldRules::weekdays() { return {1, 2, 3, 4, 5, 6, 7}; }

std::string WeekdayFieldRules::weekdayLabel(std::int64_t weekday) { return EditorTexts::weekdayLabel(weekday); }

}  // namespace kelvo
