#include "KelvoCore/Engine/EventSorting.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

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
    CountdownMap result;
    result.reserve(events.size());
    for (const EventReference& day : events) {
        // One lookup per day: the slot is taken first and given back when there is no countdown.
        const auto [slot, isNew] = result.try_emplace(day->id());
        if (!isNew) continue;
        if (auto countdown = day->countdown(now, timeZone)) {
            slot->second = std::move(*countdown);
        } else {
            result.erase(slot);
        }
    }
    return result;
}

std::vector<EventReference> EventSorting::sortUnpinned(std::vector<EventReference> events, SortMode mode,
                                                       const CountdownMap& countdowns) {
    struct Key {
        bool isPast;
        std::int64_t days;
        Date createdAt;
        bool invalid;
        std::size_t index;
    };
    const auto keyOf = [&](const Event& day, std::size_t index) {
        const auto found = countdowns.find(day.id());
        if (found == countdowns.end()) {
            return Key{false, std::numeric_limits<std::int64_t>::max(), day.createdAt(), true, index};
        }
        const int days = found->second.signedDays;
        return Key{days < 0, days, day.createdAt(), false, index};
    };

    // The keys are made once and sorted in place of the days; ids are unique here.
    std::vector<Key> keys;
    keys.reserve(events.size());
    for (std::size_t index = 0; index < events.size(); ++index) keys.push_back(keyOf(*events[index], index));

    const bool farthestFirst = mode == SortMode::daysDesc;
    std::stable_sort(keys.begin(), keys.end(), [farthestFirst](const Key& a, const Key& b) {
        if (a.invalid != b.invalid) return !a.invalid;
        if (a.isPast != b.isPast) return !a.isPast;
        if (a.days != b.days) {
            if (a.isPast || farthestFirst) return a.days > b.days;
            return a.days < b.days;
        }
        return a.createdAt < b.createdAt;
    });

    std::vector<EventReference> result;
    result.reserve(events.size());
    for (const Key& key : keys) result.push_back(std::move(events[key.index]));
    return result;
}

}  // namespace kelvo
