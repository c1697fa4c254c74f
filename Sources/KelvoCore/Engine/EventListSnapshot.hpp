#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "KelvoCore/Engine/EventSorting.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/SortMode.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// The day list frozen at one instant: every day's countdown computed once, the days in display
// order, the day shown large and the rest. Rebuilt, never updated; it points at the given days.
class EventListSnapshot {
public:
    // A pin is honoured only for a day in the list that has a next date.
    EventListSnapshot(const std::vector<EventReference>& events, SortMode mode, Date now, const TimeZone& timeZone,
                      const std::optional<UUID>& pinnedID);

    // The first day of each id, in display order.
    const std::vector<EventReference>& ordered() const { return ordered_; }
    // The pinned day, else the first day due today or later, else the first with a countdown; null
    // when no day has a countdown.
    const EventReference& featured() const { return featured_; }
    // The honoured pin (then first in `ordered` and featured), else null.
    const EventReference& pinned() const { return pinned_; }
    // `ordered` without the featured day, which when there is one comes first in it.
    std::span<const EventReference> remaining() const {
        return featured_ ? std::span(ordered_).subspan(1) : std::span(ordered_);
    }
    // Days due today.
    int todayCount() const { return todayCount_; }
    const CountdownMap& countdowns() const { return countdowns_; }

    // The first day of `events` that is the snapshot's pinned day; null without one.
    EventReference pinned(const std::vector<EventReference>& events) const;

    // The days of `ordered`, in order, of one tab — past days, or today's, future ones and those
    // without a next date — whose name or note holds `search` regardless of case. An empty search
    // keeps every day of the tab; the search is not trimmed.
    std::vector<EventReference> filtered(bool past, std::string_view search) const;

private:
    std::vector<EventReference> ordered_;
    EventReference featured_;
    EventReference pinned_;
    int todayCount_ = 0;
    CountdownMap countdowns_;
};

}  // namespace kelvo
