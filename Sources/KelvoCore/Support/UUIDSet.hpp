#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// A set of ids in one flat table, for passes that only ask "seen before?": no allocation per id,
// unlike a node-based set.
class UUIDSet {
public:
    explicit UUIDSet(std::size_t expected) { resize(expected); }

    // True when the id was not yet in the set.
    bool insert(const UUID& id) {
        if (2 * (count_ + 1) > slots_.size()) resize(2 * (count_ + 1));
        if (!place(id)) return false;
        ++count_;
        return true;
    }

private:
    struct Slot {
        UUID id;
        bool used = false;
    };

    bool place(const UUID& id) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t index = std::hash<UUID>()(id) & mask;; index = (index + 1) & mask) {
            Slot& slot = slots_[index];
            if (!slot.used) {
                slot = {id, true};
                return true;
            }
            if (slot.id == id) return false;
        }
    }

    // At least twice `expected` slots, a power of two, so that probes stay short.
    void resize(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected) size *= 2;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        for (const Slot& slot : old) {
            if (slot.used) place(slot.id);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace kelvo
