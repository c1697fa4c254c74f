#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"

namespace kelvo {
namespace {

// The days the list widget shows, in the application's list order with the featured day first.
std::vector<EventReference> listCandidates(const WidgetArchive& archive, Date now, const TimeZone& timeZone,
                                           bool includePast) {
    std::vector<EventReference> days;
    days.reserve(archive.events.size());
    std::optional<UUID> pinnedID;
    for (const WidgetEvent& record : archive.events) {
        days.push_back(std::make_shared<const Event>(record.event()));
        if (!pinnedID && record.pinned) pinnedID = record.id;
    }
    const EventListSnapshot snapshot(days, archive.sortMode, now, timeZone, pinnedID);

    std::vector<EventReference> candidates;
    candidates.reserve(snapshot.ordered().size());
    for (const EventReference& day : snapshot.ordered()) {
        if (!includePast) {
            const auto countdown = snapshot.countdowns().find(day->id());
            if (countdown == snapshot.countdowns().end() || countdown->second.signedDays < 0) continue;
        }
        candidates.push_back(day);
    }
    const auto featured = std::find(candidates.begin(), candidates.end(), snapshot.featured());
    if (featured != candidates.end()) std::rotate(candidates.begin(), featured, featured + 1);
    return candidates;
}

std::vector<EventReference> selectedCandidates(const WidgetArchive& archive, const UUID& selectedID) {
    std::vector<EventReference> candidates;
    for (const WidgetEvent& record : archive.events) {
        if (record.id == selectedID) candidates.push_back(std::make_shared<const Event>(record.event()));
    }
    return candidates;
}

}  // namespace

std::vector<WidgetDay> WidgetProjection::days(const WidgetArchive& archive, Date now, const TimeZone& systemTimeZone,
                                              const std::optional<UUID>& selectedID, bool includePast, int limit) {
    if (limit < 1) return {};
    const TimeZone timeZone = archive.timeZone(systemTimeZone);
    const std::vector<EventReference> candidates = selectedID ? selectedCandidates(archive, *selectedID)
                                                              : listCandidates(archive, now, timeZone, includePast);

    // Of records sharing an id, the first is the day's.
    std::unordered_map<UUID, const WidgetEvent*> records;
    records.reserve(archive.events.size());
    for (const WidgetEvent& record : archive.events) records.emplace(record.id, &record);

    std::vector<WidgetDay> rows;
    for (const EventReference& day : candidates) {
        const std::optional<Date> next = day->nextDate(now, timeZone);
        if (!next) continue;
        const auto record = records.find(day->id());
        if (record == records.end()) continue;
        rows.push_back(WidgetDay{
            .id = day->id(),
            .name = day->name(),
            .dateLabel = day->dateLabelOn(*next, timeZone),
            .symbol = record->second->symbol,
            .iconData = record->second->iconData,
            .style = day->displayStyle(),
            .result = CountdownEngine::compute(now, *next, day->displayUnit(), timeZone),
            .progress = day->progress(*next, now, timeZone),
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
