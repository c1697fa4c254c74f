/*
 * Keeps days gathered by fingerprint between calls and reports the gatherings of two or more. Each
 * call first brings the members up to date with the given list, moving changed days through
 * `leave` and `join`, then drops the days no longer listed, and only then builds the sorted
 * result. `members_`, `gatherings_` and `shared_` must change together: an id sits in the
 * gathering of its member's stored fingerprint, and `shared_` holds the fingerprints with at least
 * two ids.
 */
#include "KelvoCore/Sync/DuplicateIndex.hpp"

#include <algorithm>

#include "KelvoCore/Sync/DuplicateDetector.hpp"

namespace kelvo {

std::vector<std::vector<Event>> DuplicateIndex::groups(const std::vector<EventReference>& days,
                                                       const TimeZone& timeZone) {
    // The day start in a fingerprint depends on the zone, so nothing stored under another zone can
    // be reused.
    if (timeZone.identifier() != zone_) {
        members_.clear();
        gatherings_.clear();
        shared_.clear();
        zone_ = timeZone.identifier();
    }
    // Marks members seen in this call without resetting a flag on each of them.
    ++call_;
    std::size_t seenCount = 0;
    for (std::size_t position = 0; position < days.size(); ++position) {
        const EventReference& day = days[position];
        const auto [found, isNew] = members_.try_emplace(day->id());
        Member& member = found->second;
        // Only the first day of an id counts, as for the detector.
        if (!isNew && member.seenInCall == call_) continue;
        // Comparing the object's address skips the fingerprint for an unchanged day, so a changed
        // day must arrive as a new object.
        if (isNew || member.day.get() != day.get()) {
            EventFingerprint fingerprint = DuplicateDetector::fingerprint(*day, timeZone);
            // Something outside the fingerprint may have changed, so the new object is kept while
            // the gathering stays as it is.
            if (!isNew && fingerprint == member.fingerprint) {
                member.day = day;
            } else {
                // Must run before the stored fingerprint is overwritten, since the old one is the
                // key to the gathering being left.
                if (!isNew) leave(day->id(), member.fingerprint);
                member.day = day;
                member.fingerprint = std::move(fingerprint);
                join(day->id(), member.fingerprint);
            }
        }
        member.position = position;
        member.seenInCall = call_;
        ++seenCount;
    }
    // Has to precede the grouping, or days gone from the list would still appear in it.
    forgetUnseen(seenCount);

    struct Gathering {
        std::vector<const Member*> members;
        std::size_t firstPosition;
    };
    std::vector<Gathering> gatherings;
    for (const EventFingerprint& fingerprint : shared_) {
        Gathering gathering{{}, SIZE_MAX};
        for (const UUID& id : gatherings_.at(fingerprint)) {
            const Member& member = members_.at(id);
            gathering.members.push_back(&member);
            gathering.firstPosition = std::min(gathering.firstPosition, member.position);
        }
        // The hash containers and the id lists don't keep input order, so position settles ties:
        // of two days created at the same moment at positions 4 and 1, the one at 1 comes first.
        std::sort(gathering.members.begin(), gathering.members.end(), [](const Member* a, const Member* b) {
            if (a->day->createdAt() != b->day->createdAt()) return a->day->createdAt() < b->day->createdAt();
            return a->position < b->position;
        });
        gatherings.push_back(std::move(gathering));
    }
    // Groups whose earliest days tie are ordered by the first position of any member, which need
    // not be that of the front day.
    std::sort(gatherings.begin(), gatherings.end(), [](const Gathering& a, const Gathering& b) {
        const Date first = a.members.front()->day->createdAt(), second = b.members.front()->day->createdAt();
        if (first != second) return first < second;
        return a.firstPosition < b.firstPosition;
    });
    std::vector<std::vector<Event>> groups;
    groups.reserve(gatherings.size());
    for (const Gathering& gathering : gatherings) {
        std::vector<Event> group;
        group.reserve(gathering.members.size());
        for (const Member* member : gathering.members) group.push_back(*member->day);
        groups.push_back(std::move(group));
    }
    return groups;
}

void DuplicateIndex::join(const UUID& id, const EventFingerprint& fingerprint) {
    std::vector<UUID>& ids = gatherings_[fingerprint];
    ids.push_back(id);
    // Only the step from one id to two makes a fingerprint shared; a third id changes nothing
    // here.
    if (ids.size() == 2) shared_.insert(fingerprint);
}

// The id must be in the gathering of this fingerprint, as neither lookup is checked. Going from
// three ids to two keeps it shared, from two to one ends that, and an empty gathering is removed.
void DuplicateIndex::leave(const UUID& id, const EventFingerprint& fingerprint) {
    const auto found = gatherings_.find(fingerprint);
    std::vector<UUID>& ids = found->second;
    ids.erase(std::find(ids.begin(), ids.end(), id));
    if (ids.size() == 1) shared_.erase(fingerprint);
    if (ids.empty()) gatherings_.erase(found);
}

void DuplicateIndex::forgetUnseen(std::size_t seenCount) {
    // Each seen id was counted once, so equal counts mean that no member is stale and the scan can
    // be skipped.
    if (seenCount == members_.size()) return;
    for (auto member = members_.begin(); member != members_.end();) {
        if (member->second.seenInCall == call_) {
            ++member;
            continue;
        }
        // Runs before the erase because both arguments refer into the member.
        leave(member->first, member->second.fingerprint);
        member = members_.erase(member);
    }
}

}  // namespace kelvo
