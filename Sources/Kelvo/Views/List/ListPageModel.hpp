#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Kelvo/Views/List/ListTexts.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// What the list page shows for one snapshot, tab and search text.
struct ListPage {
    enum class Content { empty, noResults, rows };

    bool past = false;
    QString title;
    QString dateText;
    std::optional<QString> conflictBanner;
    std::optional<QString> duplicateBanner;
    Content content = Content::empty;
    // The no-results state's symbol and sentence.
    std::string noResultsSymbol;
    QString noResultsText;
    // The pinned day among the visible ones, shown large above the rows; null without one.
    EventReference hero;
    std::vector<EventReference> rows;
    // The visible days, the hero included.
    int count = 0;
};

class ListPageModel {
public:
    struct Input {
        // Null while no day exists.
        const EventListSnapshot* snapshot = nullptr;
        bool hasEvents = false;
        // The router's tab: "past", anything else is the upcoming tab.
        QString filter;
        // As typed: neither trimmed nor folded.
        QString search;
        int conflictGroups = 0;
        int duplicateGroups = 0;
        Date now;
        TimeZone timeZone = TimeZone::utc();
    };

    static constexpr const char* emptyTitle = ListTexts::emptyTitle;
    static constexpr const char* emptyMessage = ListTexts::emptyMessage;

    static ListPage make(const Input& input);
    // The hero's date line: the next occurrence's date text, or "支持范围内无下一次", then " · " and
    // the repetition.
    static QString heroDateLine(const Event& day, Date now, const TimeZone& timeZone);
    // The header's date: abbreviated month, day and full weekday in zh_CN, Gregorian, in the zone.
    static QString headerDate(Date now, const TimeZone& timeZone);
};

}  // namespace kelvo
