/*
 * Builds the Event entity on first use and returns that same object every time, so its address
 * identifies the entity.
 */
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

#include "KelvoCore/Model/Event.hpp"

namespace kelvo {

const EntityDescription& EventEntity::description() {
    static const EntityDescription entity = EntityDescription::fromSchemaMetadata("Event", Event::schemaMetadata());
    return entity;
}

}  // namespace kelvo
