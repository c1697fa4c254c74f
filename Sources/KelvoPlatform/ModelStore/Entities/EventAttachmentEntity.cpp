#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"

namespace kelvo {

const EntityDescription& EventAttachmentEntity::description() {
    static const EntityDescription entity(
        "EventAttachment",
        {
            requiredAttribute("contentHash", AttributeType::text, constantDefault(std::string())),
            externalAttribute("content", false, constantDefault(Blob{})),
        });
    return entity;
}

}  // namespace kelvo
