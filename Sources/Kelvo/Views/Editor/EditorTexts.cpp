/*
 * Makes the editor's sentences that depend on a draft or a value, either by choosing a fixed text
 * of the header or by joining words around a name or number. No state is kept: the draft, the
 * current time and the time zone come from the caller, and the zone decides which policy and date
 * the draft yields.
 */
#include "Kelvo/Views/Editor/EditorTexts.hpp"

#include <array>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {
namespace {

// Monday first and 日 last; the first five entries also serve as the ordinals 1 to 5.
constexpr std::array<std::string_view, 7> numerals{"一", "二", "三", "四", "五", "六", "日"};

// Out-of-range values only come from a stored rule that is already broken; they read as their number.
std::string numeral(std::int64_t value, std::int64_t first, std::int64_t last, std::size_t offset) {
    if (value < first || value > last) return std::to_string(value);
    // The index counts from `first`: ordinal 2 in 1 to 5 gives index 1, 二, and weekday 7 in 2 to 7
    // gives index 5, 六.
    return std::string(numerals[static_cast<std::size_t>(value - first) + offset]);
}

}  // namespace

std::string EditorTexts::duplicateWarning(std::string_view otherName) {
    return "已有同名日子「" + std::string(otherName) + "」，仍可保存，但列表中会难以区分。";
}

std::string EditorTexts::dateTitle(const EventDraft& draft, const TimeZone& timeZone) {
    if (draft.recurrence() == Recurrence::yearlyWeekday) return firstStartDateTitle;
    if (draft.effectiveMonthlyPolicy(timeZone) == MonthlyPolicy::monthEnd) return startDateTitle;
    return dateFieldTitle;
}

std::string EditorTexts::solarTermDate(const EventDraft& draft, Date now, const TimeZone& timeZone) {
    const auto date = draft.resolvedDate(now, timeZone);
    if (!date) return dateOutOfRange;
    const DateFormatStyle style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted, "zh_CN",
                                DateEngine::gregorianCalendar(timeZone), timeZone);
    return style.format(*date);
}

std::string EditorTexts::solarTermNote(SolarTerm term) {
    return "日期随“" + std::string(term.name()) + "”每年自动更新。";
}

std::optional<std::string> EditorTexts::repetitionNote(const EventDraft& draft, const TimeZone& timeZone) {
    // Asked before the recurrence, so a draft that shows the leap-day policy gets the note of its
    // chosen policy and not a general one.
    if (draft.showsLeapDayPolicy(timeZone)) {
        if (draft.leapDayPolicy() == LeapDayPolicy::exactDate) return leapDayExactNote;
        return leapDayFebruaryEndNote;
    }
    switch (draft.recurrence()) {
        case Recurrence::monthly:
            if (draft.effectiveMonthlyPolicy(timeZone) == MonthlyPolicy::monthEnd) {
                return monthEndNote;
            }
            return std::nullopt;
        case Recurrence::lunarYearly:
            return lunarYearlyNote;
        case Recurrence::weekly:
        case Recurrence::yearly: return firstOccurrenceNote;
        case Recurrence::yearlyWeekday:
        case Recurrence::none:
        case Recurrence::solarTerm: return std::nullopt;
    }
    // Every case above returns, so this answers only for a value that none of them names.
    return std::nullopt;
}

std::string EditorTexts::monthLabel(std::int64_t month) { return std::to_string(month) + " 月"; }

std::string EditorTexts::ordinalLabel(std::int64_t ordinal) {
    // -1 counts from the end of the month; it is caught here because numeral() would print it as a
    // number.
    if (ordinal == -1) return "最后一个";
    return "第" + numeral(ordinal, 1, 5, 0) + "个";
}

std::string EditorTexts::weekdayLabel(std::int64_t weekday) {
    // Sunday comes first but is named last in the numeral list.
    if (weekday == 1) return "星期日";
    return "星期" + numeral(weekday, 2, 7, 0);
}

std::string EditorTexts::advanceLabel(std::int64_t days) {
    return days == 0 ? "当天" : std::to_string(days) + " 天前";
}

std::string EditorTexts::imageOpenFailure(std::string_view reason) { return "无法打开图片：" + std::string(reason); }

std::string EditorTexts::saveFailure(std::string_view reason) { return "未能保存：" + std::string(reason); }

}  // namespace kelvo
