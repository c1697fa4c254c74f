/*
 * Walks a store and passes each event, revision or attachment to a callback as an archive row. The
 * three row methods share one loop that lists the keys first and then loads objects singly, while
 * the header method gathers the values that are not rows from the environment.
 */
#include "Kelvo/Services/Account/SyncArchiveRows.hpp"

#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {
namespace {

// Hands over the rows of one entity one by one; each object is let go before the next is read, so
// its bytes leave memory with it.
void eachRow(ModelContext& context, const FetchDescriptor& descriptor,
             const std::function<void(const ModelObject&)>& take) {
    // Just the keys are held for the whole pass. A key whose object is no longer found is skipped
    // without an error.
    for (const std::int64_t key : context.fetchRowKeys(descriptor)) {
        if (const auto row = context.fetch(*descriptor.entity, key)) take(*row);
    }
}

bool hasEntity(ModelContext& context, const EntityDescription& entity) {
    return context.schema().hasEntity(entity.name());
}

}  // namespace

void SyncArchiveRows::events(ModelContext& context, const TimeZone& systemTimeZone,
                             const std::function<void(SyncArchive::EventRow&&)>& take) {
    eachRow(context, EventEntity::all(), [&](const ModelObject& row) {
        // The image is asked for explicitly here because the row below carries it beside the
        // payload.
        const Event day = EventRowMapping::event(row, ImageBytes::included);
        take({EventSyncPayload(day, false, systemTimeZone), day.iconImageData()});
    });
}

void SyncArchiveRows::revisions(ModelContext& context, const std::function<void(SyncArchive::RevisionRow&&)>& take) {
    // The schema is asked first, so a store without this entity gives no rows and the fetch is
    // never tried.
    if (!hasEntity(context, EventRevisionEntity::description())) return;
    eachRow(context, EventRevisionEntity::all(), [&](const ModelObject& row) {
        // The values fill the row by position, so their order must match its fields: id, event,
        // parent, device, date, raw payload, resolved text.
        take({row.get(EventRevisionEntity::revisionID), row.get(EventRevisionEntity::eventID),
              row.get(EventRevisionEntity::parentRevisionID), row.get(EventRevisionEntity::deviceID),
              row.get(EventRevisionEntity::createdAt), row.get(EventRevisionEntity::payloadData).bytes,
              row.get(EventRevisionEntity::resolvedRaw)});
    });
}

void SyncArchiveRows::attachments(ModelContext& context,
                                  const std::function<void(SyncArchive::AttachmentRow&&)>& take) {
    if (!hasEntity(context, EventAttachmentEntity::description())) return;
    eachRow(context, EventAttachmentEntity::all(), [&](const ModelObject& row) {
        take({row.get(EventAttachmentEntity::contentHash), row.get(EventAttachmentEntity::content).bytes});
    });
}

SyncArchive SyncArchiveRows::header(const SyncArchive::Environment& environment) {
    SyncArchive archive;
    archive.pin = environment.pinnedID();
    for (const std::string_view key : AppRuntime::settingsKeys) {
        // A setting without a value is left out altogether, so a reader can tell it from one
        // holding an empty text.
        if (auto text = environment.defaults.string(key)) archive.preferences.emplace(key, std::move(*text));
    }
    archive.customThemes = environment.encodedThemeLibrary();
    return archive;
}

}  // namespace kelvo
