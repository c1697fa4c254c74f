#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventFingerprint.hpp"

namespace kelvo {

// Suspected duplicates among days that mostly stay the same from one call to the next: the days
// are held by shared objects, and only those whose object changed since the last call (or all of
// them, in another zone) are fingerprinted again.
class DuplicateIndex {
public:
    // What DuplicateDetector::groups gives for the same days; of days sharing an id only the first
    // counts.
    std::vector<std::vector<Event>> groups(const std::vector<EventReference>& days, const TimeZone& timeZone);

private:
    struct Member {
        EventReference day;
        EventFingerprint fingerprint;
        std::size_t position = 0;
        std::uint64_t seenInCall = 0;
    };

    void join(const UUID& id, const EventFingerprint& fingerprint);
    void leave(const UUID& id, const EventFingerprint& fingerprint);
    void forgetUnseen(std::size_t seenCount);

    std::string zone_;
    std::uint64_t call_ = 0;
    std::unordered_map<UUID, Member> members_;
    std::unordered_map<EventFingerprint, std::vector<UUID>> gatherings_;
    // The fingerprints shared by two days or more.
    std::unordered_set<EventFingerprint> shared_;
};

}  // namespace kelvo
