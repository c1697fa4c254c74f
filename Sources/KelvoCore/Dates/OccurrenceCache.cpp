#include "KelvoCore/Dates/OccurrenceCache.hpp"

namespace kelvo {

OccurrenceCache& OccurrenceCache::shared() {
    static OccurrenceCache cache;
    return cache;
}

std::optional<std::optional<Date>> OccurrenceCache::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void OccurrenceCache::insert(std::string key, std::optional<Date> result) {
    std::lock_guard lock(mutex_);
    if (entries_.size() > capacity) entries_.clear();
    entries_.insert_or_assign(std::move(key), result);
}

std::size_t OccurrenceCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace kelvo
