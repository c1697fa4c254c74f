#include "KelvoCore/WidgetArchive/WidgetProjection.hpp"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Engine/EventSorting.hpp"

namespace kelvo {
namespace {

// One record followed through a timeline. Its schedule is read once; the next occurrence, the
// first on or after a moment's day, stays the next for later moments up to its own day, and a day
// that does not repeat keeps its date whatever the moment.
class FollowedDay {
public:
    FollowedDay(const WidgetEvent& record, const WidgetEvent& firstOfID, const TimeZone& timeZone)
        : record_(&record), firstOfID_(&firstOfID), dates_(record.dates()), schedule_(dates_.schedule(timeZone)) {}

    const WidgetEvent& record() const { return *record_; }

    // The next occurrence as of `moment`, whose local day number is `momentDay`.
    const std::optional<Date>& next(Date moment, std::optional<int> momentDay, const Calendar& calendar,
                                    const TimeZone& timeZone) {
        if (!schedule_) return next_;
        if (momentDay && validFrom_ <= *momentDay && *momentDay <= validUntil_) return next_;
        next_ = DateEngine::nextOccurrence(*schedule_, moment, timeZone);
        nextDay_ = next_ ? calendar.dayNumber(*next_) : std::nullopt;
        validFrom_ = INT_MAX;
        validUntil_ = INT_MIN;
        if (momentDay && nextDay_) {
            const bool fixed = schedule_->recurrence == Recurrence::none;
            validFrom_ = fixed ? INT_MIN : *momentDay;
            validUntil_ = fixed ? INT_MAX : *nextDay_;
        }
        return next_;
    }

    // Days from the moment's day to the next occurrence's, counted as DateEngine::daysBetween
    // counts them, from the day numbers already at hand.
    int signedDays(std::optional<int> momentDay) const { return momentDay && nextDay_ ? *nextDay_ - *momentDay : 0; }

    // The row at `moment`, once `next` has found an occurrence for it.
    WidgetDay row(Date moment, const TimeZone& timeZone) const {
        const Date next = *next_;
        const bool showsProgress = record_->displayStyle != DisplayStyle::text;
        return WidgetDay{
            .id = record_->id,
            .name = record_->name,
            .dateLabel = dates_.dateLabelOn(next, timeZone),
            .symbol = firstOfID_->symbol,
            .iconData = firstOfID_->iconData,
            .style = record_->displayStyle,
            .result = CountdownEngine::compute(moment, next, record_->displayUnit, timeZone),
            .progress = showsProgress ? dates_.progress(next, moment, timeZone) : std::nullopt,
        };
    }

private:
    const WidgetEvent* record_;
    // Of records sharing an id, the first gives the icon.
    const WidgetEvent* firstOfID_;
    EventDates dates_;
    std::optional<Schedule> schedule_;
    std::optional<Date> next_;
    std::optional<int> nextDay_;
    // The local day numbers for which `next_` holds; none before the first search.
    int validFrom_ = INT_MAX;
    int validUntil_ = INT_MIN;
};

// The application's list order (EventListSnapshot over EventSorting) of the days that have a
// next occurrence: the pinned day, then the list's own order. The snapshot's featured day is the
// first of this order whenever it has a countdown, so moving it to the front never changes it.
struct ListKey {
    bool pinned;
    EventSorting::Place place;
};

auto listOrder(SortMode mode) {
    return [mode](const ListKey& a, const ListKey& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return EventSorting::comesBefore(a.place, b.place, mode);
    };
}

// The first record of each id, in archive order, as the list sees them.
std::vector<FollowedDay> listDays(const WidgetArchive& archive, const TimeZone& timeZone) {
    std::unordered_set<UUID> seen;
    seen.reserve(archive.events.size());
    std::vector<FollowedDay> days;
    days.reserve(archive.events.size());
    for (const WidgetEvent& record : archive.events) {
        if (seen.insert(record.id).second) days.emplace_back(record, record, timeZone);
    }
    return days;
}

std::vector<FollowedDay> selectedDays(const WidgetArchive& archive, const UUID& selectedID, const TimeZone& timeZone) {
    std::vector<FollowedDay> days;
    const WidgetEvent* first = nullptr;
    for (const WidgetEvent& record : archive.events) {
        if (record.id != selectedID) continue;
        if (!first) first = &record;
        days.emplace_back(record, *first, timeZone);
    }
    return days;
}

std::optional<UUID> pinnedID(const WidgetArchive& archive) {
    for (const WidgetEvent& record : archive.events) {
        if (record.pinned) return record.id;
    }
    return std::nullopt;
}

}  // namespace

std::vector<WidgetDay> WidgetProjection::days(const WidgetArchive& archive, Date now, const TimeZone& systemTimeZone,
                                              const std::optional<UUID>& selectedID, bool includePast, int limit) {
    return timeline(archive, {now}, systemTimeZone, selectedID, includePast, limit).front();
}

std::vector<std::vector<WidgetDay>> WidgetProjection::timeline(const WidgetArchive& archive,
                                                               const std::vector<Date>& moments,
                                                               const TimeZone& systemTimeZone,
                                                               const std::optional<UUID>& selectedID,
                                                               bool includePast, int limit) {
    std::vector<std::vector<WidgetDay>> rows(moments.size());
    if (limit < 1) return rows;
    const TimeZone timeZone = archive.timeZone(systemTimeZone);
    const Calendar& calendar = DateEngine::gregorianCalendar(timeZone);
    const auto rowLimit = static_cast<std::size_t>(limit);

    if (selectedID) {
        std::vector<FollowedDay> days = selectedDays(archive, *selectedID, timeZone);
        for (std::size_t moment = 0; moment < moments.size(); ++moment) {
            const std::optional<int> momentDay = calendar.dayNumber(moments[moment]);
            for (FollowedDay& day : days) {
                if (!day.next(moments[moment], momentDay, calendar, timeZone)) continue;
                rows[moment].push_back(day.row(moments[moment], timeZone));
                if (rows[moment].size() == rowLimit) break;
            }
        }
        return rows;
    }

    std::vector<FollowedDay> days = listDays(archive, timeZone);
    const std::optional<UUID> pinned = pinnedID(archive);
    const auto order = listOrder(archive.sortMode);
    std::vector<ListKey> keys;
    keys.reserve(days.size());
    for (std::size_t moment = 0; moment < moments.size(); ++moment) {
        const std::optional<int> momentDay = calendar.dayNumber(moments[moment]);
        keys.clear();
        for (std::size_t index = 0; index < days.size(); ++index) {
            FollowedDay& day = days[index];
            if (!day.next(moments[moment], momentDay, calendar, timeZone)) continue;
            const int signedDays = day.signedDays(momentDay);
            if (!includePast && signedDays < 0) continue;
            keys.push_back({day.record().id == pinned,
                            {true, signedDays < 0, signedDays, day.record().createdAt, index}});
        }
        // Only the rows shown need their place; the order is total, so these are the sorted list's first.
        const auto shown = keys.begin() + static_cast<std::ptrdiff_t>(std::min(rowLimit, keys.size()));
        std::partial_sort(keys.begin(), shown, keys.end(), order);
        rows[moment].reserve(static_cast<std::size_t>(shown - keys.begin()));
        for (auto key = keys.begin(); key != shown; ++key) {
            rows[moment].push_back(days[key->place.index].row(moments[moment], timeZone));
        }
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
