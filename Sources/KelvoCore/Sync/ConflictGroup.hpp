#pragma once

#include <string>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/ConflictCandidate.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

// The competing versions of one day, oldest first, for the user to choose from.
struct ConflictGroup {
    UUID eventID;
    std::vector<ConflictCandidate> candidates;

    ConflictGroup(const UUID& eventID, std::vector<ConflictCandidate> candidates);
    // From parallel lists: one candidate per pair of tip and revision id, extra entries of either
    // ignored; a missing device id reads empty and a missing time as the distant past.
    ConflictGroup(const UUID& eventID, const std::vector<EventSyncPayload>& tips,
                  const std::vector<UUID>& tipRevisionIDs, const std::vector<std::string>& deviceIDs,
                  const std::vector<Date>& createdAts);

    // The candidates' fields, in candidate order.
    std::vector<EventSyncPayload> tips() const;
    std::vector<UUID> tipRevisionIDs() const;
    std::vector<std::string> deviceIDs() const;
    std::vector<Date> createdAts() const;
};

}  // namespace kelvo
