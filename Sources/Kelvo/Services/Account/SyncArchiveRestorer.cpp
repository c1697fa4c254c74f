/*
 * Turns archive rows into model objects inside the caller's context, one row per call. The
 * constructor makes its checks before any insert; each row method then builds one object, inserts
 * it and adds its rough size to a running total. The caller can watch that total to choose when to
 * save, which sets it back to zero.
 */
#include "Kelvo/Services/Account/SyncArchiveRestorer.hpp"

#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"

namespace kelvo {

SyncArchiveRestorer::SyncArchiveRestorer(ModelContext& context, std::int64_t version,
                                         const std::optional<std::string>& customThemes)
    : context_(context) {
    // Only the exact current version passes; an older number is refused like a newer one.
    if (version != SyncArchive::currentVersion) throw EventValidationError("完整归档版本不受支持");
    // Only checked: restoring installs no themes.
    if (customThemes) (void)CustomThemeLibrary::decode(*customThemes);
    if (context_.fetchCount(EventEntity::all()) > 0) throw EventValidationError("恢复目标必须是独立空库");
}

void SyncArchiveRestorer::event(const SyncArchive::EventRow& row) {
    auto day = ModelObject::make(EventEntity::description());
    day->set(EventEntity::id, row.payload.id);
    StoreMaintenance::applyArchivedPayload(row.payload, row.image, *day);
    context_.insert(day);
    ++eventCount_;
    // An estimate: the row's fixed size plus the image, so a 300000-byte image adds 300000 and a
    // row without one adds only the struct.
    unsavedBytes_ += sizeof(SyncArchive::EventRow) + (row.image ? row.image->size() : 0);
}

void SyncArchiveRestorer::revision(const SyncArchive::RevisionRow& row) {
    auto revision = ModelObject::make(EventRevisionEntity::description());
    revision->set(EventRevisionEntity::revisionID, row.id);
    revision->set(EventRevisionEntity::eventID, row.eventID);
    revision->set(EventRevisionEntity::parentRevisionID, row.parent);
    revision->set(EventRevisionEntity::deviceID, row.device);
    revision->set(EventRevisionEntity::createdAt, row.date);
    revision->set(EventRevisionEntity::payloadData, Blob{row.raw});
    revision->set(EventRevisionEntity::resolvedRaw, row.resolved);
    context_.insert(revision);
    ++revisionCount_;
    unsavedBytes_ += sizeof(SyncArchive::RevisionRow) + row.raw.size() + row.resolved.size();
}

void SyncArchiveRestorer::attachment(const SyncArchive::AttachmentRow& row) {
    // Checked before the object is made, so a mismatch inserts nothing for this row; rows inserted
    // earlier stay in the context.
    if (EventSyncPayload::imageHash(row.content) != row.hash) throw EventValidationError("完整归档附件校验失败");
    auto attachment = ModelObject::make(EventAttachmentEntity::description());
    attachment->set(EventAttachmentEntity::contentHash, row.hash);
    attachment->set(EventAttachmentEntity::content, Blob{row.content});
    context_.insert(attachment);
    unsavedBytes_ += sizeof(SyncArchive::AttachmentRow) + row.content.size();
}

void SyncArchiveRestorer::save() {
    context_.save();
    // Reached only when the save did not throw, so after a failure the total still covers the
    // waiting rows.
    unsavedBytes_ = 0;
}

}  // namespace kelvo
