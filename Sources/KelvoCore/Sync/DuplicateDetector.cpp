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

}  // namespace

EventFingerprint DuplicateDetector::fingerprint(const Event& event, const TimeZone& timeZone) {
    return fingerprintIn(event, DateEngine::gregorianCalendar(timeZone));
}

std::vector<std::vector<Event>> DuplicateDetector::groups(const std::vector<Event>& events, const TimeZone& timeZone) {
    const Calendar calendar = DateEngine::gregorianCalendar(timeZone);
    // Gatherings in the order their fingerprints first appear; within each, the first day of each id.
    std::unordered_map<EventFingerprint, std::size_t> gatheringOf;
    std::vector<std::vector<const Event*>> gatherings;
    std::vector<std::unordered_set<UUID>> idsOf;
    for (const Event& event : events) {
        const auto [found, isNew] = gatheringOf.try_emplace(fingerprintIn(event, calendar), gatherings.size());
        if (isNew) {
            gatherings.emplace_back();
            idsOf.emplace_back();
        }
        if (idsOf[found->second].insert(event.id()).second) gatherings[found->second].push_back(&event);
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
