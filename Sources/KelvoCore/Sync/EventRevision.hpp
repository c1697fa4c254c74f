#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KelvoCore/Model/SchemaAttribute.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"

namespace kelvo {

// One recorded change of a day: its whole content and its place in the day's history. Two
// computers can each follow the same parent before they see each other's revision, so a history
// is a graph (RevisionGraph), and rows from other computers are not trusted to be well formed.
class EventRevision {
public:
    // Every field at its default but the creation time: new random ids, no parent, no device,
    // written at `createdAt`, empty payload, settling nothing.
    explicit EventRevision(Date createdAt);
    // The same with the given ids: a revision read back from the store, which makes no random ids
    // only to replace them.
    EventRevision(const UUID& revisionID, const UUID& eventID, Date createdAt);
    // Encodes the payload; throws its json::EncodingError rather than record an empty body.
    EventRevision(const UUID& revisionID, const UUID& eventID, const std::optional<UUID>& parentRevisionID,
                  std::string deviceID, Date createdAt, const EventSyncPayload& payload,
                  const std::vector<UUID>& resolvedRevisionIDs);

    // The stored fields, in schema order.
    const UUID& revisionID() const { return revisionID_; }
    void setRevisionID(const UUID& revisionID) { revisionID_ = revisionID; }
    const UUID& eventID() const { return eventID_; }
    void setEventID(const UUID& eventID) { eventID_ = eventID; }
    // Absent for a day's first revision.
    const std::optional<UUID>& parentRevisionID() const { return parentRevisionID_; }
    void setParentRevisionID(const std::optional<UUID>& parentRevisionID) { parentRevisionID_ = parentRevisionID; }
    const std::string& deviceID() const { return deviceID_; }
    void setDeviceID(std::string deviceID) { deviceID_ = std::move(deviceID); }
    // By the writing computer's clock.
    Date createdAt() const { return createdAt_; }
    void setCreatedAt(Date createdAt) { createdAt_ = createdAt; }
    // The payload's JSON bytes.
    const std::string& payloadData() const { return payloadData_; }
    void setPayloadData(std::string payloadData) { payloadData_ = std::move(payloadData); }
    // The settled revisions' ids as upper-case UUID text joined by single commas.
    const std::string& resolvedRaw() const { return resolvedRaw_; }
    void setResolvedRaw(std::string resolvedRaw) { resolvedRaw_ = std::move(resolvedRaw); }

    // The decoded body, unvalidated; absent when the bytes do not decode.
    std::optional<EventSyncPayload> payload() const;
    // The ids of `resolvedRaw` in order, repeats kept; pieces that are not UUID text are dropped.
    std::vector<UUID> resolvedRevisionIDs() const;

    // One entry per stored field, in field order, for the store's table.
    static const std::array<SchemaAttribute, 7>& schemaMetadata();

private:
    UUID revisionID_;
    UUID eventID_;
    std::optional<UUID> parentRevisionID_;
    std::string deviceID_;
    Date createdAt_;
    std::string payloadData_;
    std::string resolvedRaw_;
};

}  // namespace kelvo
