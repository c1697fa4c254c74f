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
    static std::vector<Element> unique(std::vector<Element> events) {
        UUIDSet seen(events.size());
        std::size_t kept = 0;
        for (std::size_t index = 0; index < events.size(); ++index) {
            if (!seen.insert(idOf(events[index]))) continue;
            if (kept != index) events[kept] = std::move(events[index]);
            ++kept;
        }
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
        return events;
    }

private:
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
