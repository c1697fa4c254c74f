/*
 * Reduces one day's revisions to a few facts about its state. A first pass validates every payload
 * and notes whether any still holds content; the effective tips then decide readability and
 * purging, and the pending tips supply the conflict. Nothing is written, and bad revisions lower
 * the result instead of throwing.
 */
#include "Kelvo/Services/Store/HistoryFacts.hpp"

#include <algorithm>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"

namespace kelvo {
namespace {

// Undecodable and invalid payloads both come back absent; exceptions other than validation errors
// pass through.
std::optional<EventSyncPayload> validPayload(const EventRevision& revision, const UUID& eventID,
                                             const TimeZone& systemTimeZone) {
    auto payload = revision.payload();
    if (!payload) return std::nullopt;
    try {
        payload->validate(eventID, systemTimeZone);
    } catch (const EventValidationError&) {
        return std::nullopt;
    }
    return payload;
}

}  // namespace

bool HistoryFacts::isRedacted(const EventSyncPayload& payload) {
    return payload.purged && payload.name.empty() && payload.note.empty() && !payload.iconImageHash;
}

HistoryFacts HistoryFacts::of(const UUID& eventID, const std::vector<EventRevision>& history,
                              const TimeZone& systemTimeZone) {
    HistoryFacts facts;
    bool everyRevisionReadable = true;
    bool holdsContent = false;
    for (const EventRevision& revision : history) {
        const auto payload = validPayload(revision, eventID, systemTimeZone);
        if (!payload) everyRevisionReadable = false;
        else if (!isRedacted(*payload)) holdsContent = true;
    }
    facts.readable = everyRevisionReadable && !RevisionGraph::lacksEffectiveTip(history);

    const std::vector<EventRevision> tips = RevisionGraph::effectiveTips(history);
    // Decoding is enough here, so a tombstone that fails validation still marks the day purged,
    // though not readable.
    facts.purged = std::any_of(tips.begin(), tips.end(), [](const EventRevision& tip) {
        const auto payload = tip.payload();
        return payload && payload->purged;
    });
    // A note followed by a redacted tombstone yields the tombstone's time; once every version is
    // redacted, nothing is left to report.
    if (facts.readable && facts.purged && tips.size() == 1 && holdsContent) facts.unredactedPurge = tips.front().createdAt();

    std::vector<ConflictCandidate> candidates;
    for (const EventRevision& tip : RevisionGraph::pendingConflictTips(history)) {
        auto payload = validPayload(tip, eventID, systemTimeZone);
        if (payload) candidates.push_back({tip.revisionID(), std::move(*payload), tip.deviceID(), tip.createdAt()});
    }
    // Three pending tips with one unreadable still form a conflict of two; two with one unreadable
    // form none.
    if (candidates.size() >= 2) facts.conflict.emplace(eventID, std::move(candidates));
    return facts;
}

}  // namespace kelvo
