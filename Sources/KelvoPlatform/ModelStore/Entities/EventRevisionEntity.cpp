#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"

namespace kelvo {

const EntityDescription& EventRevisionEntity::description() {
    using Type = AttributeType;
    static const EntityDescription entity(
        "EventRevision",
        {
            requiredAttribute("revisionID", Type::uuid, randomUUIDDefault()),
            requiredAttribute("eventID", Type::uuid, randomUUIDDefault()),
            optionalAttribute("parentRevisionID", Type::uuid),
            requiredAttribute("deviceID", Type::text, constantDefault(std::string())),
            requiredAttribute("createdAt", Type::date, currentTimeDefault()),
            requiredAttribute("payloadData", Type::bytes, constantDefault(Blob{})),
            requiredAttribute("resolvedRaw", Type::text, constantDefault(std::string())),
        });
    return entity;
}

}  // namespace kelvo
