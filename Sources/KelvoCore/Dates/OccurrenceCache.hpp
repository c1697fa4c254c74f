#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// Remembered occurrences by key, including the finding that there is none. Safe from any thread;
// the lock is held for one lookup or one insertion only. It is bounded by emptying it completely
// once it holds more than `capacity` entries, never by evicting single entries.
class OccurrenceCache {
public:
    static constexpr std::size_t capacity = 4000;

    // The one cache of the process, shared by every caller of the date engine.
    static OccurrenceCache& shared();

    // The outer optional tells whether the key is known; the inner one is the stored result.
    std::optional<std::optional<Date>> lookup(const std::string& key) const;
    void insert(std::string key, std::optional<Date> result);
    std::size_t count() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::optional<Date>> entries_;
};

}  // namespace kelvo
