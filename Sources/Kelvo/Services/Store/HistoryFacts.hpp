#pragma once

#include <optional>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

// What one day's history says to the store's checks, the conflict center and the reconciliation:
// all of it read by decoding each revision once.
struct HistoryFacts {
    // Every revision decodes and is valid for the day, and the history has an effective tip.
    bool readable = false;
    // One of the effective tips is a purge tombstone.
    bool purged = false;
    // The pending conflict's readable candidates, when there are two or more.
    std::optional<ConflictGroup> conflict;
    // The time of a purge that the reconciliation redacts once it is old enough: the readable
    // history's one effective tip is a tombstone and some version still holds content.
    std::optional<Date> unredactedPurge;

    static HistoryFacts of(const UUID& eventID, const std::vector<EventRevision>& history,
                           const TimeZone& systemTimeZone);
    // A tombstone that keeps nothing of the day's content.
    static bool isRedacted(const EventSyncPayload& payload);
};

}  // namespace kelvo
