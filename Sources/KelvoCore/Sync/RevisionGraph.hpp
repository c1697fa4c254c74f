#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"

namespace kelvo {

// Questions about the history of one day, asked of its revisions (the caller groups rows by
// day). Rows come from other computers, so repeated ids, missing parents, parent cycles and
// resolved ids that match no row are all expected; of several rows with one id the first counts.
//
// A tip is a revision no other names as its parent; a settled id is one a revision lists as
// resolved, with all its ancestors; an effective tip is a tip that is not settled.
class RevisionGraph {
public:
    // The tips, in input order.
    static std::vector<EventRevision> tips(const std::vector<EventRevision>& revisions);
    // The current versions of the day: oldest first, ties broken by the upper-case id text.
    static std::vector<EventRevision> effectiveTips(const std::vector<EventRevision>& revisions);
    // The effective tips when there are two or more (a conflict), else none.
    static std::vector<EventRevision> pendingConflictTips(const std::vector<EventRevision>& revisions);
    // `start` and every id reached from it by parent links; each id once, so a cycle ends the walk.
    static std::unordered_set<UUID> ancestorsAndSelf(const UUID& start, const std::vector<EventRevision>& revisions);
    // The latest effective tip; absent when there is none. Which computer wrote it does not count.
    static std::optional<EventRevision> localTip(const std::vector<EventRevision>& revisions);
    // Revisions but no effective tip. Only malformed rows do that (a revision that settles itself,
    // parent links that close into a cycle with nothing after it), and such a history can be
    // neither extended nor resolved, so callers treat it as unreadable.
    static bool lacksEffectiveTip(const std::vector<EventRevision>& revisions);
};

}  // namespace kelvo
