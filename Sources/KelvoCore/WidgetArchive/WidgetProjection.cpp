#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"

namespace kelvo {
namespace {

// Of records sharing an id, the first is the day's.
using RecordsByID = std::unordered_map<UUID, const WidgetEvent*>;

// The records the list widget shows, in the application's list order with the featured day first.
std::vector<const WidgetEvent*> listCandidates(const WidgetArchive& archive, const RecordsByID& records, Date now,
                                               const TimeZone& timeZone, bool includePast) {
    // The list snapshot orders days, so the records go in as days.
    std::vector<EventReference> days;
    days.reserve(archive.events.size());
    std::optional<UUID> pinnedID;
    for (const WidgetEvent& record : archive.events) {
        days.push_back(std::make_shared<const Event>(record.event()));
        if (!pinnedID && record.pinned) pinnedID = record.id;
    }
    const EventListSnapshot snapshot(days, archive.sortMode, now, timeZone, pinnedID);

    std::vector<EventReference> ordered;
    ordered.reserve(snapshot.ordered().size());
    for (const EventReference& day : snapshot.ordered()) {
        if (!includePast) {
            const auto countdown = snapshot.countdowns().find(day->id());
            if (countdown == snapshot.countdowns().end() || countdown->second.signedDays < 0) continue;
        }
        ordered.push_back(day);
    }
    const auto featured = std::find(ordered.begin(), ordered.end(), snapshot.featured());
    if (featured != ordered.end()) std::rotate(ordered.begin(), featured, featured + 1);

    // The snapshot keeps the first day of each id, the one made from the id's first record.
    std::vector<const WidgetEvent*> candidates;
    candidates.reserve(ordered.size());
    for (const EventReference& day : ordered) candidates.push_back(records.at(day->id()));
    return candidates;
}

std::vector<const WidgetEvent*> selectedCandidates(const WidgetArchive& archive, const UUID& selectedID) {
    std::vector<const WidgetEvent*> candidates;
    for (const WidgetEvent& record : archive.events) {
        if (record.id == selectedID) candidates.push_back(&record);
    }
    return candidates;
}

}  // namespace

std::vector<WidgetDay> WidgetProjection::days(const WidgetArchive& archive, Date now, const TimeZone& systemTimeZone,
                                              const std::optional<UUID>& selectedID, bool includePast, int limit) {
    if (limit < 1) return {};
    const TimeZone timeZone = archive.timeZone(systemTimeZone);
    RecordsByID records;
    records.reserve(archive.events.size());
    for (const WidgetEvent& record : archive.events) records.emplace(record.id, &record);
    const std::vector<const WidgetEvent*> candidates =
        selectedID ? selectedCandidates(archive, *selectedID)
                   : listCandidates(archive, records, now, timeZone, includePast);

    std::vector<WidgetDay> rows;
    for (const WidgetEvent* candidate : candidates) {
        const EventDates dates = candidate->dates();
        const std::optional<Date> next = dates.nextDate(now, timeZone);
        if (!next) continue;
        const WidgetEvent& record = *records.at(candidate->id);
        const bool showsProgress = candidate->displayStyle != DisplayStyle::text;
        rows.push_back(WidgetDay{
            .id = candidate->id,
            .name = candidate->name,
            .dateLabel = dates.dateLabelOn(*next, timeZone),
            .symbol = record.symbol,
            .iconData = record.iconData,
            .style = candidate->displayStyle,
            .result = CountdownEngine::compute(now, *next, candidate->displayUnit, timeZone),
            .progress = showsProgress ? dates.progress(*next, now, timeZone) : std::nullopt,
        });
        if (rows.size() == static_cast<std::size_t>(limit)) break;
    }
    return rows;
}

std::vector<Date> WidgetProjection::timelineDates(Date start, const TimeZone& timeZone, int days) {
    std::vector<Date> dates{start};
    if (days < 1) return dates;
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const Date today = calendar.startOfDay(start);
    const int count = std::min(days, maximumTimelineDays);
    dates.reserve(static_cast<std::size_t>(count) + 1);
    for (int day = 1; day <= count; ++day) {
        if (auto date = calendar.adding(CalendarUnit::day, day, today)) dates.push_back(*date);
    }
    return dates;
}

}  // namespace kelvo
