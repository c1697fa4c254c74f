#pragma once

#include <string>

#include "ViewsHarness.hpp"

namespace kelvo::testing {

// A day in the trash since `deleted`.
inline Event trashedDay(std::string name, Date deleted, Date target = shanghaiDate(2026, 3, 20)) {
    Event event = day(std::move(name), target);
    event.setDeletedAt(deleted);
    return event;
}

// Another row of `event`'s day: same id, its own name and deletion time.
inline Event secondRow(const Event& event, std::string name, Date deleted) {
    Event copy = event;
    copy.setName(std::move(name));
    copy.setDeletedAt(deleted);
    return copy;
}

inline bool isActive(FakeViewStore& store, const UUID& id) {
    for (const auto& row : store.mainContext().fetch(EventEntity::notDeleted())) {
        if (row->get(EventEntity::id) == id) return true;
    }
    return false;
}

}  // namespace kelvo::testing
