#include "Kelvo/Views/List/ListPageModel.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {

ListPage ListPageModel::make(const Input& input) {
    ListPage page;
    page.past = input.filter == QStringLiteral("past");
    page.title = page.past ? QStringLiteral("留下来的纪念") : QStringLiteral("值得期待的日子");
    page.dateText = headerDate(input.now, input.timeZone);
    if (input.conflictGroups > 0) {
        page.conflictBanner = QString::number(input.conflictGroups) + QStringLiteral(" 个日子在其他设备上有不同版本，需要你来选择");
    }
    if (input.duplicateGroups > 0) {
        page.duplicateBanner = QStringLiteral("发现 ") + QString::number(input.duplicateGroups) + QStringLiteral(" 对疑似重复的日子");
    }
    if (!input.hasEvents || !input.snapshot) {
        page.content = ListPage::Content::empty;
        return page;
    }
    const std::vector<EventReference> visible = input.snapshot->filtered(page.past, input.search.toStdString());
    page.count = static_cast<int>(visible.size());
    if (visible.empty()) {
        page.content = ListPage::Content::noResults;
        page.noResultsSymbol = input.search.isEmpty() ? "leaf" : "magnifyingglass";
        page.noResultsText = !input.search.isEmpty() ? QStringLiteral("没有找到这个日子")
                             : page.past             ? QStringLiteral("还没有过去的日子")
                                                     : QStringLiteral("这里暂时没有将至的日子");
        return page;
    }
    page.content = ListPage::Content::rows;
    page.hero = input.snapshot->pinned(visible);
    page.rows.reserve(visible.size());
    for (const EventReference& day : visible) {
        if (!page.hero || day->id() != page.hero->id()) page.rows.push_back(day);
    }
    return page;
}

QString ListPageModel::heroDateLine(const Event& day, Date now, const TimeZone& timeZone) {
    return QString::fromStdString(day.dateLabel(now, timeZone) + " · " + day.recurrenceLabel(timeZone));
}

QString ListPageModel::headerDate(Date now, const TimeZone& timeZone) {
    const DateFormatStyle style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::omitted, "zh_CN",
                                DateEngine::gregorianCalendar(timeZone), timeZone);
    return QString::fromStdString(style.skeleton("MMMdEEEE").format(now));
}

}  // namespace kelvo
