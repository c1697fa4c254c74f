#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Engine/CountdownMap.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/SortMode.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// The display order of the day list: the pinned day first, then the others by their countdowns.
class EventSorting {
public:
    EventSorting() = delete;

    // The first day of each id, in display order. Days with a countdown come before days without;
    // today and future days before past ones; the nearest future day first (the farthest with
    // `daysDesc`), the most recent past day first; then older days first. A pinned day goes first
    // whether or not it has a countdown.
    static std::vector<EventReference> sorted(const std::vector<EventReference>& events, SortMode mode,
                                              const CountdownMap& countdowns, const std::optional<UUID>& pinnedID);
    // The same with every day's countdown computed as of `now`.
    static std::vector<EventReference> sorted(const std::vector<EventReference>& events, SortMode mode, Date now,
                                              const TimeZone& timeZone, const std::optional<UUID>& pinnedID);

    // The countdown of every day that has a next date as of `now`, in its own unit; of days
    // sharing an id, the first that has one keeps it.
    static CountdownMap countdowns(const std::vector<EventReference>& events, Date now, const TimeZone& timeZone);

    // What places a day that is not pinned in the display order. `days` counts for a day with a
    // countdown only; `index` (the day's position in the input) breaks the remaining ties, so the
    // order is total and any sort keeps equal days as they came.
    struct Place {
        bool hasCountdown;
        bool isPast;
        std::int64_t days;
        Date createdAt;
        std::size_t index;
    };
    // Whether `a` comes before `b` in the display order. Inline: a sort calls it for every
    // comparison.
    static bool comesBefore(const Place& a, const Place& b, SortMode mode) {
        if (a.hasCountdown != b.hasCountdown) return a.hasCountdown;
        if (a.isPast != b.isPast) return !a.isPast;
        if (a.days != b.days) return a.isPast || mode == SortMode::daysDesc ? a.days > b.days : a.days < b.days;
        if (a.createdAt < b.createdAt) return true;
        if (b.createdAt < a.createdAt) return false;
        return a.index < b.index;
    }

private:
    friend class EventListSnapshot;

    // `sorted` of days whose ids are already unique, so the snapshot does not de-duplicate twice.
    static std::vector<EventReference> sortedUnique(std::vector<EventReference> days, SortMode mode,
                                                    const CountdownMap& countdowns,
                                                    const std::optional<UUID>& pinnedID);
    static std::vector<EventReference> sortUnpinned(std::vector<EventReference> events, SortMode mode,
                                                    const CountdownMap& countdowns);
    // Sorts the places of days that are not pinned into display order.
    static void sortPlaces(std::vector<Place>& places, SortMode mode);
};

}  // namespace kelvo
