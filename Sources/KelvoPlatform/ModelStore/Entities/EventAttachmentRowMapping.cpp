/*
 * Copies an attachment between its core type and a store row, refusing rows of other entities in
 * both directions.
 */
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"

#include <stdexcept>

#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"

namespace kelvo {

namespace {

void requireAttachmentRow(const ModelObject& row) {
    // Compares addresses, not contents, which works because description() returns the same static
    // object on each call.
    if (&row.entity() != &EventAttachmentEntity::description()) {
        throw std::logic_error("not a row of the EventAttachment entity");
    }
}

}  // namespace

EventAttachment EventAttachmentRowMapping::attachment(const ModelObject& row) {
    requireAttachmentRow(row);
    EventAttachment attachment;
    attachment.setContentHash(row.get(EventAttachmentEntity::contentHash));
    attachment.setContent(row.get(EventAttachmentEntity::content).bytes);
    return attachment;
}

void EventAttachmentRowMapping::write(const EventAttachment& attachment, ModelObject& row) {
    // Checked before the first set, so a row of another entity is left unchanged when this throws.
    requireAttachmentRow(row);
    row.set(EventAttachmentEntity::contentHash, attachment.contentHash());
    row.set(EventAttachmentEntity::content, Blob{attachment.content()});
}

}  // namespace kelvo
