/*
 * Puts together the entity lists of the eight schema versions. Each function builds its schema on
 * first call and returns the same object afterwards. The schemas hold pointers to descriptions
 * that are themselves statics, so entities that did not change between versions are shared by
 * address.
 */
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/FrozenEventEntities.hpp"

namespace kelvo {

const VersionedSchema& KelvoSchemaV1() {
    static const VersionedSchema schema(1, {&SchemaV1Event::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV2() {
    static const VersionedSchema schema(2, {&SchemaV2Event::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV3() {
    static const VersionedSchema schema(3, {&SchemaV3Event::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV4() {
    static const VersionedSchema schema(4, {&SchemaV4Event::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV5() {
    // The revision entity is the same object in versions 5 to 8, so its row mapping works with
    // each of them.
    static const VersionedSchema schema(5, {&SchemaV5Event::description(), &EventRevisionEntity::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV6() {
    static const VersionedSchema schema(6, {&SchemaV6Event::description(), &EventRevisionEntity::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV7() {
    // From here on rows pass the check in EventRowMapping, which refuses the Event entities of
    // earlier versions.
    static const VersionedSchema schema(7, {&EventEntity::description(), &EventRevisionEntity::description()});
    return schema;
}

const VersionedSchema& KelvoSchemaV8() {
    const EntityDescription& event = EventEntity::description();
    const EntityDescription& revision = EventRevisionEntity::description();
    const EntityDescription& attachment = EventAttachmentEntity::description();
    // The third argument pairs an entity with the attribute to index. Names come from the typed
    // keys, so they match what lookups use. Revisions are indexed by eventID and not by their own
    // id, which serves EventRevisionEntity::withEventID.
    static const VersionedSchema schema(8, {&event, &revision, &attachment},
                                        {{&event, std::string(EventEntity::id.name)},
                                         {&revision, std::string(EventRevisionEntity::eventID.name)},
                                         {&attachment, std::string(EventAttachmentEntity::contentHash.name)}});
    return schema;
}

}  // namespace kelvo
