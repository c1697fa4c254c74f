/*
 * Keeps the typed year and chosen month as a draft, and writes them to the calendar's month only
 * in jump(). Edits to either emit changed, and the target is parsed from the draft on each
 * request, so nothing cached can go stale.
 */
#include "Kelvo/Views/Calendar/MonthChooserModel.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace kelvo {

MonthChooserModel::MonthChooserModel(KBinding<CalendarMonth> month, std::function<void()> dismiss, QObject* parent)
    : QObject(parent),
      month_(std::move(month)),
      dismiss_(std::move(dismiss)),
      jumpYear_(QString::number(month_.get().year())),
      jumpMonth_(month_.get().month()) {
    jumpMonth_.binding().onChange(this, [this] { emit changed(); });
}

void MonthChooserModel::setJumpYear(const QString& text) {
    if (text == jumpYear_) return;
    jumpYear_ = text;
    emit changed();
}

void MonthChooserModel::jump() {
    const std::optional<CalendarMonth> month = jumpTarget();
    if (!month) return;
    month_.set(*month);
    dismiss_();
}

std::optional<CalendarMonth> MonthChooserModel::target(const QString& year, int month) {
    const std::string text = year.toStdString();
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes "-" but not "+".
    if (first != last && *first == '+') ++first;
    // Rejects empty text, a lone plus and "++5", while "+2024" goes on as "2024".
    if (first == last || *first == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Parsing stops at the first non-digit, so "2024a" yields 2024 but fails the end check.
    if (error != std::errc() || end != last) return std::nullopt;
    if (value < 1 || value > 2100) return std::nullopt;
    return CalendarMonth::make(static_cast<int>(value), month);
}

}  // namespace kelvo
