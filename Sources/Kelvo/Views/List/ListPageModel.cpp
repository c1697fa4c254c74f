/*
 * Works out what the list page shows from one Input, without keeping state, so the view only has
 * to draw the result. `make` fills the header and the banners first, so they are there in all
 * three content states, then returns early when there are no days or no matches.
 */
#include "Kelvo/Views/List/ListPageModel.hpp"

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"

namespace kelvo {

ListPage ListPageModel::make(const Input& input) {
    ListPage page;
    page.past = input.filter == QStringLiteral("past");
    page.title = QString::fromUtf8(page.past ? ListTexts::pastTitle : ListTexts::upcomingTitle);
    page.dateText = headerDate(input.now, input.timeZone);
    if (input.conflictGroups > 0) {
        page.conflictBanner = ListTexts::conflictBanner(input.conflictGroups);
    }
    if (input.duplicateGroups > 0) {
        page.duplicateBanner = ListTexts::duplicateBanner(input.duplicateGroups);
    }
    // The null check has to come before the snapshot is read below; count stays 0 here.
    if (!input.hasEvents || !input.snapshot) {
        page.content = ListPage::Content::empty;
        return page;
    }
    const std::vector<EventReference> visible = input.snapshot->filtered(page.past, input.search.toStdString());
    page.count = static_cast<int>(visible.size());
    if (visible.empty()) {
        page.content = ListPage::Content::noResults;
        // The search text decides before the tab does. A single space already counts as a search,
        // since the text is not trimmed.
        page.noResultsSymbol = input.search.isEmpty() ? "leaf" : "magnifyingglass";
        page.noResultsText = QString::fromUtf8(!input.search.isEmpty() ? ListTexts::noMatch
                                               : page.past             ? ListTexts::noPastDays
                                                                       : ListTexts::noUpcomingDays);
        return page;
    }
    page.content = ListPage::Content::rows;
    page.hero = input.snapshot->pinned(visible);
    page.rows.reserve(visible.size());
    for (const EventReference& day : visible) {
        // The hero is taken out of the rows but not out of count: five visible days with one
        // pinned give count 5 and four rows.
        if (!page.hero || day->id() != page.hero->id()) page.rows.push_back(day);
    }
    return page;
}

QString ListPageModel::heroDateLine(const Event& day, Date now, const TimeZone& timeZone) {
    return QString::fromStdString(day.dateLabel(now, timeZone) + ListTexts::heroDateSeparator +
                                  day.recurrenceLabel(timeZone));
}

QString ListPageModel::headerDate(Date now, const TimeZone& timeZone) {
    const DateFormatStyle style(DateFormatStyle::DateStyle::omitted, DateFormatStyle::TimeStyle::omitted, "zh_CN",
                                DateEngine::gregorianCalendar(timeZone), timeZone);
    return QString::fromStdString(style.skeleton("MMMdEEEE").format(now));
}

}  // namespace kelvo
