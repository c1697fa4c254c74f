#pragma once

#include <string>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventFingerprint.hpp"

namespace kelvo {

// Finds suspected duplicates: days with different ids whose fingerprints match in a given zone.
// Copies of one day (same id) are not duplicates; the store reconciles those.
class DuplicateDetector {
public:
    DuplicateDetector() = delete;

    static EventFingerprint fingerprint(const Event& event, const TimeZone& timeZone);

    // Groups of at least two days with distinct ids, each ordered by creation (earliest first,
    // ties in input order), the groups ordered by their earliest day.
    static std::vector<std::vector<Event>> groups(const std::vector<Event>& events, const TimeZone& timeZone);

    // The sorted upper-case ids joined by ":", whatever the order of the days: the key under
    // which a user's "not duplicates" answer is remembered.
    static std::string pairKey(const std::vector<Event>& group);
};

}  // namespace kelvo
