#pragma once

#include <QString>

namespace kelvo {

// The fixed texts of the month calendar, its month chooser and a date's agenda, and the texts made
// from values.
struct CalendarTexts {
    CalendarTexts() = delete;

    // The header.
    static constexpr const char* previousMonth = "上个月";
    static constexpr const char* nextMonth = "下个月";
    static constexpr const char* currentMonth = "本月";
    static constexpr const char* currentMonthLabel = "回到本月";
    static constexpr const char* noDays = "本月还没有日子";
    static constexpr const char* noMatchingDays = "本月没有匹配的日子";

    // The weekday row, Monday first, and what assistive technology reads before each.
    static constexpr const char* weekdays[7] = {"一", "二", "三", "四", "五", "六", "日"};
    static constexpr const char* weekdayPrefix = "星期";

    // The legend under the grid.
    static constexpr const char* legendToday = "今天";
    static constexpr const char* legendHint = "点击日期查看当天全部日子";

    // A cell's spoken label after its date.
    static constexpr const char* todaySuffix = "，今天";
    static constexpr const char* emptyDaySuffix = "，没有日子";
    static constexpr const char* nameSeparator = "、";

    // The month chooser.
    static constexpr const char* chooserTitle = "前往月份";
    static constexpr const char* chooserCloseLabel = "关闭月份选择";
    static constexpr const char* yearPlaceholder = "年份";
    static constexpr const char* yearFieldLabel = "日历年份";
    static constexpr const char* yearUnit = "年";
    static constexpr const char* monthFieldLabel = "月份";
    static constexpr const char* cancelButton = "取消";
    static constexpr const char* jumpButton = "前往";

    // The agenda.
    static constexpr const char* agendaTitle = "当天日子";
    static constexpr const char* agendaCloseLabel = "关闭当天日子";
    static constexpr const char* agendaEmpty = "这天还没有记录日子。";
    static constexpr const char* createButton = "在这天新建日子";

    // Made from values.
    // "2026 年 3 月"
    static QString monthTitle(int year, int month);
    // "选择年月，当前 2026 年 3 月"
    static QString monthTitleLabel(int year, int month);
    // "3 个日子 · 5 次发生 · 分布在 4 天"
    static QString summary(int days, int occurrences, int dates);
    // "5项"
    static QString occurrenceCount(int count);
    // "，2 项：生日、旅行"
    static QString namesSuffix(int count, const QString& names);
    // "3 月"
    static QString monthOption(int month);
    // "5 个日子"
    static QString agendaCount(int count);
    // "查看生日，每年"
    static QString agendaRowLabel(const QString& name, const QString& recurrence);
};

}  // namespace kelvo
