/*
 * Works out which revisions of a day are current by following parent links and lists of settled
 * ids. Rows are handled as pointers into the caller's vector and copied only when a result is
 * returned, so the vector must not change during a call. effectiveTipRows does the central work,
 * and the questions about conflicts, the local tip and a missing tip all read its result. Nothing
 * is kept between calls.
 */
#include "KelvoCore/Sync/RevisionGraph.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kelvo {
namespace {

using Rows = std::vector<const EventRevision*>;
using RowsByID = std::unordered_map<UUID, const EventRevision*>;

// The first row of each revision id, in input order.
Rows dedup(const std::vector<EventRevision>& revisions) {
    std::unordered_set<UUID> seen;
    Rows rows;
    // Has to loop by reference: the pointers kept below must point into the caller's vector and
    // not at a loop copy.
    for (const EventRevision& revision : revisions) {
        if (seen.insert(revision.revisionID()).second) rows.push_back(&revision);
    }
    return rows;
}

Rows tipRows(const Rows& rows) {
    // Parent ids that match no row are harmless here, and a row naming itself as parent is no tip.
    // With A, B and C, where B and C both follow A, the set is {A} and the tips are B and C.
    std::unordered_set<UUID> parents;
    for (const EventRevision* row : rows) {
        if (row->parentRevisionID()) parents.insert(*row->parentRevisionID());
    }
    Rows tips;
    for (const EventRevision* row : rows) {
        if (!parents.contains(row->revisionID())) tips.push_back(row);
    }
    return tips;
}

// `rowsByID` holds the first row of each id.
std::unordered_set<UUID> walkAncestors(const UUID& start, const RowsByID& rowsByID) {
    std::unordered_set<UUID> visited;
    std::optional<UUID> current = start;
    // The insert fails on an id already seen, which is what ends a cycle. An id without a row ends
    // the walk too but stays in the result, even when it is `start`.
    while (current && visited.insert(*current).second) {
        const auto row = rowsByID.find(*current);
        current = row == rowsByID.end() ? std::nullopt : row->second->parentRevisionID();
    }
    return visited;
}

// Oldest first, then by id text. A creation time that is not a number goes last, so the order
// stays strict even for such rows.
bool precedes(const EventRevision* a, const EventRevision* b) {
    const double first = a->createdAt().timeIntervalSinceReferenceDate();
    const double second = b->createdAt().timeIntervalSinceReferenceDate();
    // Without this test a time that is not a number would tie with every other time, which
    // std::sort does not allow. When both are such, the two comparisons below are false and the
    // ids decide.
    if (std::isnan(first) != std::isnan(second)) return std::isnan(second);
    if (first < second) return true;
    if (second < first) return false;
    return a->revisionID().uuidString() < b->revisionID().uuidString();
}

Rows effectiveTipRows(const std::vector<EventRevision>& revisions) {
    const Rows rows = dedup(revisions);
    RowsByID rowsByID;
    for (const EventRevision* row : rows) rowsByID.emplace(row->revisionID(), row);
    std::unordered_set<UUID> settled;
    for (const EventRevision* row : rows) {
        // Settling an id settles its whole past. If B and C follow A, and D follows B and resolves
        // C, the tips are C and D, the settled ids are C and A, and D alone remains effective.
        for (const UUID& resolved : row->resolvedRevisionIDs()) settled.merge(walkAncestors(resolved, rowsByID));
    }
    Rows effective;
    for (const EventRevision* tip : tipRows(rows)) {
        if (!settled.contains(tip->revisionID())) effective.push_back(tip);
    }
    // localTip takes the last row as the latest, so it depends on this order.
    std::sort(effective.begin(), effective.end(), precedes);
    return effective;
}

std::vector<EventRevision> copies(const Rows& rows) {
    std::vector<EventRevision> result;
    result.reserve(rows.size());
    for (const EventRevision* row : rows) result.push_back(*row);
    return result;
}

}  // namespace

std::vector<EventRevision> RevisionGraph::tips(const std::vector<EventRevision>& revisions) {
    return copies(tipRows(dedup(revisions)));
}

std::vector<EventRevision> RevisionGraph::effectiveTips(const std::vector<EventRevision>& revisions) {
    return copies(effectiveTipRows(revisions));
}

std::vector<EventRevision> RevisionGraph::pendingConflictTips(const std::vector<EventRevision>& revisions) {
    const Rows effective = effectiveTipRows(revisions);
    return effective.size() >= 2 ? copies(effective) : std::vector<EventRevision>();
}

std::unordered_set<UUID> RevisionGraph::ancestorsAndSelf(const UUID& start,
                                                         const std::vector<EventRevision>& revisions) {
    RowsByID rowsByID;
    // emplace keeps an entry that is already there, so the first row of a repeated id counts, as
    // in dedup.
    for (const EventRevision& revision : revisions) rowsByID.emplace(revision.revisionID(), &revision);
    return walkAncestors(start, rowsByID);
}

std::optional<EventRevision> RevisionGraph::localTip(const std::vector<EventRevision>& revisions) {
    const Rows effective = effectiveTipRows(revisions);
    if (effective.empty()) return std::nullopt;
    return *effective.back();
}

// An empty history gives false, which keeps a day without revisions apart from one whose rows
// leave no current version.
bool RevisionGraph::lacksEffectiveTip(const std::vector<EventRevision>& revisions) {
    return !revisions.empty() && effectiveTipRows(revisions).empty();
}

}  // namespace kelvo
