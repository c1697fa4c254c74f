/*
 * Puts numbers and names into the calendar's Chinese phrases. The functions keep no state and
 * check nothing: a number is written as given, and names must arrive already joined.
 */
#include "Kelvo/Views/Calendar/CalendarTexts.hpp"

namespace kelvo {

QString CalendarTexts::monthTitle(int year, int month) {
    return QString::number(year) + QStringLiteral(" 年 ") + QString::number(month) + QStringLiteral(" 月");
}

QString CalendarTexts::monthTitleLabel(int year, int month) {
    return QStringLiteral("选择年月，当前 ") + monthTitle(year, month);
}

QString CalendarTexts::summary(int days, int occurrences, int dates) {
    return QString::number(days) + QStringLiteral(" 个日子 · ") + QString::number(occurrences) +
           QStringLiteral(" 次发生 · 分布在 ") + QString::number(dates) + QStringLiteral(" 天");
}

QString CalendarTexts::occurrenceCount(int count) { return QString::number(count) + QStringLiteral("项"); }

// Begins with its own comma so that it can be appended directly to a date text. The count is
// passed separately because it cannot be read back from the joined names.
QString CalendarTexts::namesSuffix(int count, const QString& names) {
    return QStringLiteral("，") + QString::number(count) + QStringLiteral(" 项：") + names;
}

QString CalendarTexts::monthOption(int month) { return QString::number(month) + QStringLiteral(" 月"); }

QString CalendarTexts::agendaCount(int count) { return QString::number(count) + QStringLiteral(" 个日子"); }

QString CalendarTexts::agendaRowLabel(const QString& name, const QString& recurrence) {
    return QStringLiteral("查看") + name + QStringLiteral("，") + recurrence;
}

}  // namespace kelvo
