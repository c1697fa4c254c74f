#include "KelvoCore/Engine/EventSorting.hpp"

#include <algorithm>
#include <cstdint>

#include "KelvoCore/Engine/ListCountdowns.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"

namespace kelvo {

std::vector<EventReference> EventSorting::sorted(const std::vector<EventReference>& events, SortMode mode,
                                                 const CountdownMap& countdowns, const std::optional<UUID>& pinnedID) {
    return sortedUnique(EventIdentity::unique(events), mode, countdowns, pinnedID);
}

std::vector<EventReference> EventSorting::sortedUnique(std::vector<EventReference> days, SortMode mode,
                                                       const CountdownMap& countdowns,
                                                       const std::optional<UUID>& pinnedID) {
    std::vector<EventReference> result;
    result.reserve(days.size());
    std::vector<EventReference> others;
    others.reserve(days.size());
    for (EventReference& day : days) {
        if (pinnedID && day->id() == *pinnedID) {
            result.push_back(std::move(day));
        } else {
            others.push_back(std::move(day));
        }
    }
    for (EventReference& day : sortUnpinned(std::move(others), mode, countdowns)) result.push_back(std::move(day));
    return result;
}

std::vector<EventReference> EventSorting::sorted(const std::vector<EventReference>& events, SortMode mode, Date now,
                                                 const TimeZone& timeZone, const std::optional<UUID>& pinnedID) {
    return sorted(events, mode, countdowns(events, now, timeZone), pinnedID);
}

CountdownMap EventSorting::countdowns(const std::vector<EventReference>& events, Date now, const TimeZone& timeZone) {
    const ListCountdowns list(now, timeZone);
    CountdownMap result;
    result.reserve(events.size());
    // Of days sharing an id, those after the first that has a countdown are not computed.
    for (const EventReference& day : events) {
        if (result.contains(day->id())) continue;
        if (auto countdown = list.countdown(*day)) result.emplace(day->id(), std::move(*countdown));
    }
    return result;
}

std::vector<EventReference> EventSorting::sortUnpinned(std::vector<EventReference> events, SortMode mode,
                                                       const CountdownMap& countdowns) {
    // The places are made once and sorted in place of the days; ids are unique here.
    std::vector<Place> places;
    places.reserve(events.size());
    for (std::size_t index = 0; index < events.size(); ++index) {
        const Event& day = *events[index];
        const auto found = countdowns.find(day.id());
        if (found == countdowns.end()) {
            places.push_back({false, false, 0, day.createdAt(), index});
        } else {
            const int days = found->second.signedDays;
            places.push_back({true, days < 0, days, day.createdAt(), index});
        }
    }
    sortPlaces(places, mode);

    std::vector<EventReference> result;
    result.reserve(events.size());
    for (const Place& place : places) result.push_back(std::move(events[place.index]));
    return result;
}

void EventSorting::sortPlaces(std::vector<Place>& places, SortMode mode) {
    std::sort(places.begin(), places.end(),
              [mode](const Place& a, const Place& b) { return comesBefore(a, b, mode); });
}

}  // namespace kelvo
