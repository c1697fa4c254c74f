/*
 * Puts one event into a model context as an optional image attachment, an event row and a chain of
 * revision rows. Saving is left to the caller, so many days can be inserted before one save.
 */
#pragma once

#include <optional>
#include <string>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo::benchmarks {

// A day as an editor saves it: its row, its image's attachment when asked, and `revisions` versions,
// each the parent of the next, the earlier ones drafts with a note of their own.
inline void insertSavedDay(ModelContext& context, const Event& event, const std::string& device, bool keepsAttachment,
                           int revisions = 1) {
    // An event without an image gets no attachment, even when one is asked for.
    if (keepsAttachment && event.iconImageData()) {
        auto attachment = ModelObject::make(EventAttachmentEntity::description());
        EventAttachmentRowMapping::write(EventAttachment(*event.iconImageData()), *attachment);
        context.insert(attachment);
    }
    auto row = ModelObject::make(EventEntity::description());
    EventRowMapping::write(event, *row, ImageBytes::included);
    context.insert(row);
    // Empty for the first revision, which so has no parent; after that, the ID of the revision
    // just inserted.
    std::optional<UUID> parent;
    for (int count = 0; count < revisions; ++count) {
        EventSyncPayload payload(event, false, TimeZone::utc());
        // With three revisions, counts 0 and 1 get the notes "草稿 0" and "草稿 1", while count 2
        // keeps the payload made from the event, so the newest revision agrees with the row.
        if (count + 1 < revisions) payload.note = "草稿 " + std::to_string(count);
        const EventRevision revision(UUID::random(), event.id(), parent, device, event.createdAt(), payload, {});
        auto revisionRow = ModelObject::make(EventRevisionEntity::description());
        EventRevisionRowMapping::write(revision, *revisionRow);
        context.insert(revisionRow);
        parent = revision.revisionID();
    }
}

}  // namespace kelvo::benchmarks
