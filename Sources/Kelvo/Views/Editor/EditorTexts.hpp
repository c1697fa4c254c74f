/*
 * Gathers the day editor's wording in one place: constants for labels, notes and errors, and
 * functions for the sentences that need a draft or a value. The constants are UTF-8 bytes, so a
 * view has to convert them as UTF-8 before Qt shows them. The functions return strings of their
 * own, which stay valid after the arguments are gone.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"

namespace kelvo {

// The day editor's texts (UTF-8): the fixed ones, and those made from the draft or from values.
class EditorTexts {
public:
    // With static members only, the class serves as a named scope and cannot be instantiated.
    EditorTexts() = delete;

    // A string_view where the other texts are C strings, so it carries its length and is not to be
    // passed where a terminated pointer is expected.
    static constexpr std::string_view solarKind = "公历";

    // The dialog.
    static constexpr const char* newDayTitle = "新建一个日子";
    static constexpr const char* editDayTitle = "编辑这个日子";
    static constexpr const char* closeLabel = "取消编辑";
    // Names the overlay for a new and an existing day alike; the header inside it shows one of the
    // two titles above.
    static constexpr const char* overlayTitle = "编辑日子";
    static constexpr const char* cropSheetTitle = "裁切图标";
    static constexpr const char* cancelButton = "取消";
    static constexpr const char* doneButton = "完成";
    // Takes the place of doneButton on the same button while the model is saving.
    static constexpr const char* savingButton = "正在保存…";
    static constexpr const char* notificationPermissionRefused = "通知尚未授权，请在设置中开启Kelvo的通知权限。";

    // The name and the calendar.
    static constexpr const char* nameTitle = "名称";
    static constexpr const char* nameHint = "给这个日子起个名字";
    static constexpr const char* nameAccessibleName = "日子名称";
    static constexpr const char* lunarKind = "农历";
    static constexpr const char* calendarKindTitle = "历法";

    // The date.
    static constexpr const char* dateFieldTitle = "日期";
    // Used for month-end repetition, where the chosen date is the start of the count and need not
    // be an occurrence: 10 March leads to 31 March.
    static constexpr const char* startDateTitle = "起算日期";
    // Used for the yearly weekday rule, whose occurrences come from a month, an ordinal and a
    // weekday instead of this date.
    static constexpr const char* firstStartDateTitle = "首次起算日期";
    static constexpr const char* solarTermDateTitle = "下一次节气";
    // Shown in place of the date when the draft resolves to none.
    static constexpr const char* dateOutOfRange = "日期超出支持范围";

    // The repetition and its notes.
    static constexpr const char* repetitionTitle = "重复";
    // Fixed text that stands where the menus would be, since they are hidden for a solar term.
    static constexpr const char* solarTermRepetition = "每年";
    // This name and the next two are the accessible names of menus that share one visible title,
    // so a screen reader can tell them apart.
    static constexpr const char* recurrenceMenuName = "重复方式";
    static constexpr const char* leapDayMenuName = "闰日重复策略";
    static constexpr const char* monthlyMenuName = "每月重复策略";
    // A day on 2024-02-29 next occurs on 2028-02-29.
    static constexpr const char* leapDayExactNote = "只在存在 2 月 29 日的年份发生；平年跳过，不顺延。";
    // The same day occurs on 2025-02-28 and is back on 29 February in 2028.
    static constexpr const char* leapDayFebruaryEndNote = "每年发生一次：平年 2 月 28 日，闰年 2 月 29 日。";
    static constexpr const char* monthEndNote = "从所选日期起，每个月的最后一天发生，随当月天数自动调整。";
    // A day on the 30th falls on the 29th in a month of 29 days, then returns to the 30th in a
    // month that has one.
    static constexpr const char* lunarYearlyNote = "闰月日期优先同闰月，没有则用普通同月，每年一次。缺日取月末，之后仍按原日号计算。";
    static constexpr const char* firstOccurrenceNote = "所选日期是首次发生日，之后按此规则重复。";

    // The lunar date.
    static constexpr const char* lunarYearTitle = "农历年份（春节所在公历年）";
    // A lunar year takes the number of the Gregorian year holding its Spring Festival: 1 January
    // 2024 comes before the festival of 10 February and so belongs to 2023.
    static constexpr const char* lunarYearAccessibleName = "农历年，输入对应春节所在的公历年份，最晚为2100年";
    static constexpr const char* lunarYearHint = "年份";
    static constexpr const char* lunarYearUnit = "年";
    static constexpr const char* lunarDateTitle = "农历日期";
    static constexpr const char* leapMonthToggle = "闰月";
    static constexpr const char* missingLeapMonth = "这一年没有所选闰月，请关闭闰月或选择其他年份。";
    // The two dates are the same day, so the twelfth month of lunar 2100 offers its first day
    // only.
    static constexpr const char* lastLunarYear = "最晚可选农历 2100 年腊月初一（公历 2100-12-31）。";
    static constexpr const char* unresolvedLunarDate = "这一年没有所选日期，或已超过 2100-12-31，请调整日期。";

    // The yearly weekday rule.
    static constexpr const char* weekdayMonthMenuName = "月份";
    static constexpr const char* weekdayOrdinalMenuName = "第几个";
    static constexpr const char* weekdayMenuName = "星期";
    // February of a common year has exactly four of each weekday, so a rule for a fifth one skips
    // that year.
    static constexpr const char* weekdayNote = "每年自动计算；当月没有第五个所选星期时，跳过该年。";

    // The folds.
    static constexpr const char* displayFoldTitle = "展示与进度";
    static constexpr const char* reminderFoldTitle = "提醒";
    static constexpr const char* extrasFoldTitle = "图标与备注";
    static constexpr const char* foldExpanded = "已展开";
    static constexpr const char* foldCollapsed = "已折叠";

    // Display and progress.
    static constexpr const char* displayUnitTitle = "显示单位";
    static constexpr const char* displayStyleTitle = "显示样式";
    static constexpr const char* customStartToggle = "自定义首次起点";
    static constexpr const char* progressStartTitle = "进度起始日期";
    static constexpr const char* oneOffStartNote = "不设置时从创建当天开始。";
    static constexpr const char* repeatingStartNote = "首次使用所选起点，之后进度随周期重置。";

    // The reminder.
    static constexpr const char* reminderToggle = "开启提醒";
    static constexpr const char* reminderTimeTitle = "提醒时间（24 小时）";
    static constexpr const char* reminderTimeHint = "09:00";
    static constexpr const char* reminderTimeAccessibleName = "提醒时间，小时冒号分钟";
    static constexpr const char* reminderTimeError = "请输入 00:00–23:59 的时间";
    static constexpr const char* reminderAdvanceTitle = "提前提醒";

    // The icon and the note.
    static constexpr const char* presetIconsTitle = "预设图标";
    static constexpr const char* automaticIconTitle = "自动匹配";
    static constexpr const char* customImageTitle = "自定义图片";
    static constexpr const char* customImageHint = "也可以使用自己的图片";
    static constexpr const char* chooseImageButton = "选择图片";
    static constexpr const char* noteTitle = "备注";

    // The preview card.
    static constexpr const char* previewHeading = "预览";
    static constexpr const char* unnamedDay = "一个值得期待的日子";
    static constexpr const char* previewNoDate = "日期待确认";
    static constexpr const char* previewNoNextDate = "支持范围内无下一次";
    static constexpr const char* pinToggle = "关注这个日子";

    // Quotes the other day's name as it is given; the sentence warns and does not forbid saving.
    static std::string duplicateWarning(std::string_view otherName);
    // "首次起算日期", "起算日期" or "日期".
    static std::string dateTitle(const EventDraft& draft, const TimeZone& timeZone);
    // The next date of the draft's term, or "日期超出支持范围".
    static std::string solarTermDate(const EventDraft& draft, Date now, const TimeZone& timeZone);
    static std::string solarTermNote(SolarTerm term);
    // The note under the repetition menus; none where the repetition has none.
    static std::optional<std::string> repetitionNote(const EventDraft& draft, const TimeZone& timeZone);
    // "5 月".
    static std::string monthLabel(std::int64_t month);
    // "第二个", "最后一个".
    static std::string ordinalLabel(std::int64_t ordinal);
    // "星期日" for 1.
    static std::string weekdayLabel(std::int64_t weekday);
    // "当天", else the days and " 天前".
    static std::string advanceLabel(std::int64_t days);
    // A picture that did not open, and why.
    static std::string imageOpenFailure(std::string_view reason);
    // A save that failed, and why.
    static std::string saveFailure(std::string_view reason);
};

}  // namespace kelvo
