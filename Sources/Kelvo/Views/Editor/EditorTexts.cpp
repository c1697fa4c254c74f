#include "Kelvo/Views/Editor/EditorTexts.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {

std::string EditorTexts::duplicateWarning(std::string_view otherName) {
    return "已有同名日子「" + std::string(otherName) + "」，仍可保存，但列表中会难以区分。";
}

std::string EditorTexts::dateTitle(const EventDraft& draft, const TimeZone& timeZone) {
    if (draft.recurrence() == Recurrence::yearlyWeekday) return "首次起算日期";
    if (draft.effectiveMonthlyPolicy(timeZone) == MonthlyPolicy::monthEnd) return "起算日期";
    return "日期";
}

std::string EditorTexts::solarTermDate(const EventDraft& draft, Date now, const TimeZone& timeZone) {
    const auto date = draft.resolvedDate(now, timeZone);
    if (!date) return "日期超出支持范围";
    const DateFormatStyle style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted, "zh_CN",
                                DateEngine::gregorianCalendar(timeZone), timeZone);
    return style.format(*date);
}

std::string EditorTexts::solarTermNote(SolarTerm term) {
    return "日期随“" + std::string(term.name()) + "”每年自动更新。";
}

std::optional<std::string> EditorTexts::repetitionNote(const EventDraft& draft, const TimeZone& timeZone) {
    if (draft.showsLeapDayPolicy(timeZone)) {
        if (draft.leapDayPolicy() == LeapDayPolicy::exactDate) return "只在存在 2 月 29 日的年份发生；平年跳过，不顺延。";
        return "每年发生一次：平年 2 月 28 日，闰年 2 月 29 日。";
    }
    switch (draft.recurrence()) {
        case Recurrence::monthly:
            if (draft.effectiveMonthlyPolicy(timeZone) == MonthlyPolicy::monthEnd) {
                return "从所选日期起，每个月的最后一天发生，随当月天数自动调整。";
            }
            return std::nullopt;
        case Recurrence::lunarYearly:
            return "闰月日期优先同闰月，没有则用普通同月，每年一次。缺日取月末，之后仍按原日号计算。";
        case Recurrence::weekly:
        case Recurrence::yearly: return "所选日期是首次发生日，之后按此规则重复。";
        case Recurrence::yearlyWeekday:
        case Recurrence::none:
        case Recurrence::solarTerm: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kelvo
