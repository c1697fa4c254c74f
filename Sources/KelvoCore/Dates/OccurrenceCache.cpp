/*
 * Keeps date answers in a process-wide map: lookup and insert both pack the text into a fixed-size
 * key before taking the mutex, so an overlong text never reaches the map.
 */
#include "KelvoCore/Dates/OccurrenceCache.hpp"

#include <algorithm>

namespace kelvo {

OccurrenceCache& OccurrenceCache::shared() {
    static OccurrenceCache cache;
    return cache;
}

std::optional<OccurrenceCache::Key> OccurrenceCache::keyOf(std::string_view text) {
    if (text.size() > maximumKeySize) return std::nullopt;
    Key key;
    std::copy(text.begin(), text.end(), key.bytes.begin());
    key.size = text.size();
    return key;
}

std::optional<std::optional<Date>> OccurrenceCache::lookup(std::string_view text) const {
    const auto key = keyOf(text);
    if (!key) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(*key);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void OccurrenceCache::insert(std::string_view text, std::optional<Date> result) {
    const auto key = keyOf(text);
    if (!key) return;
    std::lock_guard lock(mutex_);
    // Tested before inserting, so 4001 entries can stand; the next insert, even of a known key,
    // clears them and leaves one.
    if (entries_.size() > capacity) entries_.clear();
    entries_.insert_or_assign(*key, result);
}

std::size_t OccurrenceCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace kelvo
