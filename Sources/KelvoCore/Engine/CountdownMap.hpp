#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// The countdowns of a list of days by day id; a day without an entry has no next date. Entries
// sit in one vector in the order they were added, found through a flat table of positions: a
// list of ten thousand days makes two allocations instead of one per day. Adding may move the
// entries, so iterators last only until the next addition.
class CountdownMap {
public:
    using value_type = std::pair<UUID, CountdownResult>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    CountdownMap() = default;
    // The entries in their order, the first of each id kept. The table of positions is made once
    // for all of them, which stays in cache where adding one by one would not.
    explicit CountdownMap(std::vector<value_type> entries) : entries_(std::move(entries)) {
        slots_.assign(slotCountFor(entries_.size()), emptySlot);
        std::size_t kept = 0;
        for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
            if (position(entries_[entry].first, kept) != kept) continue;
            if (kept != entry) entries_[kept] = std::move(entries_[entry]);
            place(kept++);
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    }

    void reserve(std::size_t count) {
        entries_.reserve(count);
        if (2 * count > slots_.size()) rehash(count);
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    iterator find(const UUID& id) { return entries_.begin() + static_cast<std::ptrdiff_t>(position(id)); }
    const_iterator find(const UUID& id) const { return entries_.begin() + static_cast<std::ptrdiff_t>(position(id)); }
    bool contains(const UUID& id) const { return position(id) != entries_.size(); }
    const CountdownResult& at(const UUID& id) const {
        const auto found = find(id);
        if (found == end()) throw std::out_of_range("no countdown for the id");
        return found->second;
    }

    // Adds the entry unless the id has one; the entry under the id, and whether it was added.
    std::pair<iterator, bool> emplace(const UUID& id, CountdownResult countdown) {
        const std::size_t found = position(id);
        if (found != entries_.size()) return {begin() + static_cast<std::ptrdiff_t>(found), false};
        if (2 * (entries_.size() + 1) > slots_.size()) rehash(entries_.size() + 1);
        entries_.emplace_back(id, std::move(countdown));
        place(entries_.size() - 1);
        return {end() - 1, true};
    }

    // The same ids with the same countdowns, whatever the order they were added in.
    bool operator==(const CountdownMap& other) const {
        if (size() != other.size()) return false;
        for (const auto& [id, countdown] : entries_) {
            const auto found = other.find(id);
            if (found == other.end() || found->second != countdown) return false;
        }
        return true;
    }

private:
    static constexpr std::uint32_t emptySlot = UINT32_MAX;

    std::size_t position(const UUID& id) const { return position(id, entries_.size()); }

    // The entry holding `id`, else `absent`.
    std::size_t position(const UUID& id, std::size_t absent) const {
        if (slots_.empty()) return absent;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t index = std::hash<UUID>()(id) & mask;; index = (index + 1) & mask) {
            const std::uint32_t slot = slots_[index];
            if (slot == emptySlot) return absent;
            if (entries_[slot].first == id) return slot;
        }
    }

    void place(std::size_t entry) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t index = std::hash<UUID>()(entries_[entry].first) & mask;
        while (slots_[index] != emptySlot) index = (index + 1) & mask;
        slots_[index] = static_cast<std::uint32_t>(entry);
    }

    // At least twice `expected` slots, a power of two, so that probes stay short.
    static std::size_t slotCountFor(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected) size *= 2;
        return size;
    }

    void rehash(std::size_t expected) {
        slots_.assign(slotCountFor(expected), emptySlot);
        for (std::size_t entry = 0; entry < entries_.size(); ++entry) place(entry);
    }

    std::vector<value_type> entries_;
    std::vector<std::uint32_t> slots_;
};

}  // namespace kelvo
