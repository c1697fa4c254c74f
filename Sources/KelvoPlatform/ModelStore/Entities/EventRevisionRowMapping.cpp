/*
 * Copies a revision field by field between the core's object and a store row. Both directions
 * first check the row's entity, then go through the typed keys, so a field added to the entity
 * needs a line in each.
 */
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"

#include <stdexcept>

#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"

namespace kelvo {

namespace {

void requireRevisionRow(const ModelObject& row) {
    // Compares addresses, which works because description() returns one object; a separately built
    // entity with equal attributes is refused.
    if (&row.entity() != &EventRevisionEntity::description()) {
        throw std::logic_error("not a row of the EventRevision entity");
    }
}

}  // namespace

EventRevision EventRevisionRowMapping::revision(const ModelObject& row) {
    requireRevisionRow(row);
    // These three values go in through the constructor, the rest through setters.
    EventRevision revision(row.get(EventRevisionEntity::revisionID), row.get(EventRevisionEntity::eventID),
                           row.get(EventRevisionEntity::createdAt));
    revision.setParentRevisionID(row.get(EventRevisionEntity::parentRevisionID));
    revision.setDeviceID(row.get(EventRevisionEntity::deviceID));
    revision.setPayloadData(row.get(EventRevisionEntity::payloadData).bytes);
    revision.setResolvedRaw(row.get(EventRevisionEntity::resolvedRaw));
    return revision;
}

void EventRevisionRowMapping::write(const EventRevision& revision, ModelObject& row) {
    requireRevisionRow(row);
    row.set(EventRevisionEntity::revisionID, revision.revisionID());
    row.set(EventRevisionEntity::eventID, revision.eventID());
    row.set(EventRevisionEntity::parentRevisionID, revision.parentRevisionID());
    row.set(EventRevisionEntity::deviceID, revision.deviceID());
    row.set(EventRevisionEntity::createdAt, revision.createdAt());
    // The core holds plain bytes, so they are wrapped in a Blob here and unwrapped when read.
    row.set(EventRevisionEntity::payloadData, Blob{revision.payloadData()});
    row.set(EventRevisionEntity::resolvedRaw, revision.resolvedRaw());
}

}  // namespace kelvo
