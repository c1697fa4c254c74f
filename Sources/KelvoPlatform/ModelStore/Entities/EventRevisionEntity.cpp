/*
 * Builds the EventRevision entity once, from the core's declaration; row checks and schemas rely
 * on its single address.
 */
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"

#include "KelvoCore/Sync/EventRevision.hpp"

namespace kelvo {

const EntityDescription& EventRevisionEntity::description() {
    static const EntityDescription entity =
        EntityDescription::fromSchemaMetadata("EventRevision", EventRevision::schemaMetadata());
    return entity;
}

}  // namespace kelvo
