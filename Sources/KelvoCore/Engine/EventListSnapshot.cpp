#include "KelvoCore/Engine/EventListSnapshot.hpp"

#include <algorithm>
#include <cstddef>

#include "KelvoCore/Engine/ListCountdowns.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

// Days lie wherever the heap put them, so the walk asks for a day's fields a few days ahead of
// using them instead of waiting on each in turn.
constexpr std::size_t prefetchDistance = 4;
// What the list reads of a day sits at its front: the id through the display unit.
constexpr std::size_t listFieldBytes = std::min<std::size_t>(sizeof(Event), 384);

void prefetchListFields(const Event& day) {
    const char* first = reinterpret_cast<const char*>(&day);
    for (std::size_t offset = 0; offset < listFieldBytes; offset += 64) __builtin_prefetch(first + offset);
}

}  // namespace

EventListSnapshot::EventListSnapshot(const std::vector<EventReference>& events, SortMode mode, Date now,
                                     const TimeZone& timeZone, const std::optional<UUID>& pinnedID) {
    std::vector<EventReference> days = EventIdentity::unique(events);

    // Each day's place is taken while its countdown is made, so that ordering and choosing the
    // featured day look nothing up again and touch no day twice.
    std::vector<EventSorting::Place> places;
    places.reserve(days.size());
    std::vector<CountdownMap::value_type> countdowns;
    countdowns.reserve(days.size());
    std::optional<std::size_t> pinnedIndex;
    const ListCountdowns list(now, timeZone);
    for (std::size_t index = 0; index < days.size(); ++index) {
        if (index + prefetchDistance < days.size()) prefetchListFields(*days[index + prefetchDistance]);
        const Event& day = *days[index];
        std::optional<CountdownResult> countdown = list.countdown(day);
        if (!countdown) {
            places.push_back({false, false, 0, day.createdAt(), index});
            continue;
        }
        const int signedDays = countdown->signedDays;
        if (signedDays == 0) ++todayCount_;
        if (pinnedID && day.id() == *pinnedID) pinnedIndex = index;
        places.push_back({true, signedDays < 0, signedDays, day.createdAt(), index});
        countdowns.emplace_back(day.id(), std::move(*countdown));
    }
    countdowns_ = CountdownMap(std::move(countdowns));

    ordered_.reserve(days.size());
    if (pinnedIndex) {
        // The others keep their input order, so that the sort meets them as it always has.
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(*pinnedIndex));
        pinned_ = days[*pinnedIndex];
        ordered_.push_back(pinned_);
    }
    EventSorting::sortPlaces(places, mode);
    for (const EventSorting::Place& place : places) ordered_.push_back(std::move(days[place.index]));

    // The featured day: the pinned one, else the first due today or later, else the first with a
    // countdown. The sort puts days with a countdown first and upcoming ones before past ones, so
    // it is the first day; only a creation time that is not a number leaves the order loose
    // enough for it not to be, and then it is moved to the front.
    if (pinned_) {
        featured_ = pinned_;
        return;
    }
    std::optional<std::size_t> featuredPosition;
    for (std::size_t position = 0; position < places.size(); ++position) {
        const EventSorting::Place& place = places[position];
        if (!place.hasCountdown) continue;
        if (!place.isPast) {
            featuredPosition = position;
            break;
        }
        if (!featuredPosition) featuredPosition = position;
    }
    if (!featuredPosition) return;
    const auto first = ordered_.begin();
    std::rotate(first, first + static_cast<std::ptrdiff_t>(*featuredPosition),
                first + static_cast<std::ptrdiff_t>(*featuredPosition) + 1);
    featured_ = ordered_.front();
}

EventReference EventListSnapshot::pinned(const std::vector<EventReference>& events) const {
    if (!pinned_) return nullptr;
    for (const EventReference& day : events) {
        if (day->id() == pinned_->id()) return day;
    }
    return nullptr;
}

std::vector<EventReference> EventListSnapshot::filtered(bool past, std::string_view search) const {
    const unicode::CaselessSearch caseless(search);
    std::vector<EventReference> result;
    for (const EventReference& day : ordered_) {
        const auto found = countdowns_.find(day->id());
        const bool isPast = found != countdowns_.end() && found->second.signedDays < 0;
        if (isPast != past) continue;
        if (!search.empty() && !caseless.isFoundIn(day->name()) && !caseless.isFoundIn(day->note())) continue;
        result.push_back(day);
    }
    return result;
}

}  // namespace kelvo
