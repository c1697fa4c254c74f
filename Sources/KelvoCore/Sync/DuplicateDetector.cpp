#include "KelvoCore/Sync/DuplicateDetector.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

EventFingerprint fingerprintIn(const Event& event, const Calendar& calendar) {
    return {
        .name = unicode::trimming(event.name(), unicode::WhitespaceSet::whitespacesAndNewlines),
        .calendarKindRaw = event.calendarKindRaw(),
        .targetDayStart = calendar.startOfDay(event.targetDate()).timeIntervalSince1970(),
        .lunarMonth = event.lunarMonth(),
        .lunarDay = event.lunarDay(),
        .isLeapMonth = event.isLeapMonth(),
        .recurrenceRaw = event.recurrenceRaw(),
        .dateTimeZoneID = event.dateTimeZoneID(),
    };
}

// Hashes only the numbers of the day, which no text can make canonically equal in another form:
// hashing the texts would compose every name of the store at every detection. Days of one date
// that differ only in their texts meet in a bucket and are told apart by the full comparison.
struct DayOnlyHash {
    std::size_t operator()(const EventFingerprint& fingerprint) const noexcept {
        std::size_t seed = std::hash<double>{}(fingerprint.targetDayStart);
        for (const auto& part : {fingerprint.lunarMonth, fingerprint.lunarDay}) {
            seed = seed * 31 + (part ? std::hash<std::int64_t>{}(*part) + 1 : 0);
        }
        return seed * 31 + (fingerprint.isLeapMonth ? 1 + *fingerprint.isLeapMonth : 0);
    }
};

// A day id within a gathering.
struct MemberHash {
    std::size_t operator()(const std::pair<std::size_t, UUID>& member) const noexcept {
        return std::hash<UUID>{}(member.second) * 31 + member.first;
    }
};

}  // namespace

EventFingerprint DuplicateDetector::fingerprint(const Event& event, const TimeZone& timeZone) {
    return fingerprintIn(event, DateEngine::gregorianCalendar(timeZone));
}

std::vector<std::vector<Event>> DuplicateDetector::groups(const std::vector<Event>& events, const TimeZone& timeZone) {
    const Calendar calendar = DateEngine::gregorianCalendar(timeZone);
    // Gatherings in the order their fingerprints first appear; within each, the first day of each id.
    std::unordered_map<EventFingerprint, std::size_t, DayOnlyHash> gatheringOf;
    std::vector<std::vector<const Event*>> gatherings;
    std::unordered_set<std::pair<std::size_t, UUID>, MemberHash> members;
    gatheringOf.reserve(events.size());
    members.reserve(events.size());
    for (const Event& event : events) {
        const auto [found, isNew] = gatheringOf.try_emplace(fingerprintIn(event, calendar), gatherings.size());
        if (isNew) gatherings.emplace_back();
        if (members.emplace(found->second, event.id()).second) gatherings[found->second].push_back(&event);
    }

    std::vector<std::vector<Event>> groups;
    for (auto& gathering : gatherings) {
        if (gathering.size() < 2) continue;
        std::stable_sort(gathering.begin(), gathering.end(),
                         [](const Event* a, const Event* b) { return a->createdAt() < b->createdAt(); });
        std::vector<Event> group;
        group.reserve(gathering.size());
        for (const Event* event : gathering) group.push_back(*event);
        groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const std::vector<Event>& a, const std::vector<Event>& b) {
        return a.front().createdAt() < b.front().createdAt();
    });
    return groups;
}

std::string DuplicateDetector::pairKey(const std::vector<Event>& group) {
    std::vector<std::string> ids;
    ids.reserve(group.size());
    for (const Event& event : group) ids.push_back(event.id().uuidString());
    std::sort(ids.begin(), ids.end());
    std::string key;
    for (const std::string& id : ids) {
        if (!key.empty()) key.push_back(':');
        key += id;
    }
    return key;
}

}  // namespace kelvo
