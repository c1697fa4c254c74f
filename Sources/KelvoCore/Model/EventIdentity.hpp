#pragma once

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Support/UUIDSet.hpp"

namespace kelvo {

// Removes repeated days from a list: copies of one day share its id.
class EventIdentity {
public:
    EventIdentity() = delete;

    // The first event of each id wins; the kept events stay in input order. Takes days as values
    // or as the pointers through which the store hands out its records.
    template <typename Element>
    static std::vector<Element> unique(const std::vector<Element>& events) {
        std::vector<Element> kept;
        kept.reserve(events.size());
        forEachFirst(events, [&](std::size_t index) { kept.push_back(events[index]); });
        return kept;
    }
    template <typename Element>
    static std::vector<Element> unique(std::vector<Element>&& events) {
        std::size_t kept = 0;
        forEachFirst(events, [&](std::size_t index) {
            if (kept != index) events[kept] = std::move(events[index]);
            ++kept;
        });
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
        return std::move(events);
    }

private:
    // Days held by pointer lie wherever the heap put them: each id is asked for a few days before
    // it is read, instead of waiting on each in turn.
    static constexpr std::size_t prefetchDistance = 4;

    // Calls `keep` with the position of each id's first event, in order; `keep` may move out the
    // events it is given.
    template <typename Element, typename Keep>
    static void forEachFirst(const std::vector<Element>& events, Keep keep) {
        UUIDSet seen(events.size());
        for (std::size_t index = 0; index < events.size(); ++index) {
            if (index + prefetchDistance < events.size()) __builtin_prefetch(&idOf(events[index + prefetchDistance]));
            if (seen.insert(idOf(events[index]))) keep(index);
        }
    }

    static const UUID& idOf(const Event& event) { return event.id(); }

    template <typename Pointer>
        requires requires(const Pointer& pointer) {
            { *pointer } -> std::convertible_to<const Event&>;
        }
    static const UUID& idOf(const Pointer& pointer) {
        return pointer->id();
    }
};

}  // namespace kelvo
