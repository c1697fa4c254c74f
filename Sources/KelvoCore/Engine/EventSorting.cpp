#include "KelvoCore/Engine/EventSorting.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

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

namespace {

// A place reduced to unsigned numbers that compare in display order, so that the sort compares
// three integers instead of branching through `comesBefore` at every step.
struct SortKey {
    std::uint64_t rank;
    std::uint64_t created;
    std::uint64_t index;
    std::size_t position;
};

// Day counts beyond this (none a calendar gives) are left to `comesBefore`.
constexpr std::int64_t largestKeyedDays = std::int64_t{1} << 40;

// A rank's top bits say whether the day has a countdown and whether it is past; these groups lie
// far apart, while within each the day counts of a real list span a few tens of thousands.
constexpr int rankGroupShift = 42;
constexpr int rankGroupCount = 4;

// Days with a countdown first, upcoming before past, then the day count in the direction it is
// read in.
std::optional<std::uint64_t> rankOf(const EventSorting::Place& place, SortMode mode) {
    if (place.days < -largestKeyedDays || place.days > largestKeyedDays) return std::nullopt;
    const bool descending = place.isPast || mode == SortMode::daysDesc;
    const std::int64_t days = descending ? -place.days : place.days;
    return (std::uint64_t{!place.hasCountdown} << (rankGroupShift + 1)) |
           (std::uint64_t{place.isPast} << rankGroupShift) | static_cast<std::uint64_t>(days + (std::int64_t{1} << 41));
}

// The instant's bits turned so that unsigned order is the order of the seconds; both zeros are
// one. A NaN has no place in that order.
std::optional<std::uint64_t> orderedBitsOf(Date date) {
    const double seconds = date.timeIntervalSinceReferenceDate() + 0.0;
    if (std::isnan(seconds)) return std::nullopt;
    const auto bits = std::bit_cast<std::uint64_t>(seconds);
    return bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
}

bool keyComesBefore(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.created != b.created) return a.created < b.created;
    return a.index < b.index;
}

// Sorts by one bucket per rank, each bucket then by creation and input position: linear in the
// days where a comparison sort is not. False, leaving the keys as they were, when the ranks spread
// over too many buckets for that to pay.
bool sortByBuckets(std::vector<SortKey>& keys) {
    if (keys.size() < 64 || keys.size() > UINT32_MAX) return false;
    constexpr std::uint64_t offsetMask = (std::uint64_t{1} << rankGroupShift) - 1;
    std::uint64_t lowest[rankGroupCount];
    std::uint64_t highest[rankGroupCount];
    std::fill(std::begin(lowest), std::end(lowest), UINT64_MAX);
    std::fill(std::begin(highest), std::end(highest), 0);
    for (const SortKey& key : keys) {
        const std::uint64_t group = key.rank >> rankGroupShift;
        const std::uint64_t offset = key.rank & offsetMask;
        lowest[group] = std::min(lowest[group], offset);
        highest[group] = std::max(highest[group], offset);
    }
    const std::uint64_t bucketLimit = 8 * keys.size() + 1024;
    std::uint64_t firstBucket[rankGroupCount];
    std::uint64_t bucketCount = 0;
    for (int group = 0; group < rankGroupCount; ++group) {
        firstBucket[group] = bucketCount;
        if (lowest[group] <= highest[group]) bucketCount += highest[group] - lowest[group] + 1;
        if (bucketCount > bucketLimit) return false;
    }
    const auto bucketOf = [&](const SortKey& key) {
        const std::uint64_t group = key.rank >> rankGroupShift;
        return firstBucket[group] + (key.rank & offsetMask) - lowest[group];
    };

    // Counts become each bucket's end, then its start as the keys are dealt out from the back.
    std::vector<std::uint32_t> ends(bucketCount, 0);
    for (const SortKey& key : keys) ++ends[bucketOf(key)];
    std::uint32_t total = 0;
    for (std::uint32_t& end : ends) end = total += end;
    std::vector<SortKey> dealt(keys.size());
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) dealt[--ends[bucketOf(*key)]] = *key;
    // Each run of one rank is one bucket; most hold a single day.
    for (auto first = dealt.begin(); first != dealt.end();) {
        auto last = first + 1;
        while (last != dealt.end() && last->rank == first->rank) ++last;
        if (last - first > 1) std::sort(first, last, keyComesBefore);
        first = last;
    }
    keys = std::move(dealt);
    return true;
}

}  // namespace

void EventSorting::sortPlaces(std::vector<Place>& places, SortMode mode) {
    std::vector<SortKey> keys;
    keys.reserve(places.size());
    for (std::size_t position = 0; position < places.size(); ++position) {
        const Place& place = places[position];
        const auto rank = rankOf(place, mode);
        const auto created = orderedBitsOf(place.createdAt);
        if (!rank || !created) {
            std::sort(places.begin(), places.end(),
                      [mode](const Place& a, const Place& b) { return comesBefore(a, b, mode); });
            return;
        }
        keys.push_back({*rank, *created, place.index, position});
    }
    if (!sortByBuckets(keys)) std::sort(keys.begin(), keys.end(), keyComesBefore);
    std::vector<Place> sorted;
    sorted.reserve(places.size());
    for (const SortKey& key : keys) sorted.push_back(places[key.position]);
    places = std::move(sorted);
}

}  // namespace kelvo
