/*
 * Builds the entity description once, on first use, and returns that same object afterwards, so
 * its address can identify the entity.
 */
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"

#include "KelvoCore/Model/EventAttachment.hpp"

namespace kelvo {

const EntityDescription& EventAttachmentEntity::description() {
    static const EntityDescription entity =
        EntityDescription::fromSchemaMetadata("EventAttachment", EventAttachment::schemaMetadata());
    return entity;
}

}  // namespace kelvo
