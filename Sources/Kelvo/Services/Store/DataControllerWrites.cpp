// Recording a day's revision and saving the editor's buffer.

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/IconFiles.hpp"
#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

constexpr std::string_view severalVersionsMessage = "请先选择并发版本，再继续编辑这个日子。";
constexpr std::string_view purgedMessage = "这个日子已彻底删除，请从备份显式导入。";
constexpr std::string_view staleDraftMessage =
    "这个日子已在其他窗口或设备上更新。草稿仍保留，请核对最新版本后重新编辑。";

// What a failed save writes back onto an existing day.
struct RestoreSnapshot {
    EventSyncPayload payload;
    std::optional<std::string> image;
    // Kept beside the payload so that the row gets back its stored recurrence value exactly as it
    // was.
    std::string rule;
};

// An editor keeps the row it was opened with; once that row has left the store or lies in the trash
// it is no longer the day the user edits, and writing it would bring the day back.
bool isActiveRow(const ModelObject& row, ModelContext& context) {
    // A row from another context, a deleted one or one never saved is rejected first; the fetch
    // below needs the persistent ID to be present.
    if (row.context() != &context || row.isDeleted() || !row.persistentID()) return false;
    if (!context.fetch(EventEntity::description(), *row.persistentID())) return false;
    return !row.get(EventEntity::deletedAt).has_value();
}

std::optional<std::string> imageOf(const ModelObject& row) {
    auto bytes = row.get(EventEntity::iconImageData);
    if (!bytes) return std::nullopt;
    return std::move(bytes->bytes);
}

}  // namespace

// Adds the revision to the context without saving; the caller saves, or rolls back on a throw. The
// number of effective tips decides: none gives a revision without a parent, one becomes the
// parent, and two or more are refused, since extending one of them would leave the conflict open.
// The first check asks about the store as a whole, so a store without revisions gets none here.
void DataController::insertRevision(ModelObject& event, bool purged, ModelContext& context) {
    if (!RevisionStore::hasRevisions(context)) return;
    const UUID eventID = event.get(EventEntity::id);
    accountGuard_.requireWritableSession();
    const std::vector<EventRevision> tips =
        RevisionGraph::effectiveTips(revisionStore_.readableHistory(eventID, context));
    if (tips.size() >= 2) throw EventValidationError(severalVersionsMessage);
    if (tips.size() == 1) {
        const auto tip = tips.front().payload();
        // A purge ends the day's history; a revision on top of the tombstone would bring the day
        // back.
        if (tip && tip->purged) throw EventValidationError(purgedMessage);
    }

    appendRevision(event, purged, tips.empty() ? std::nullopt : std::optional<UUID>(tips.front().revisionID()),
                   context);
}

// Does not look at existing tips, so the day must have no history yet: otherwise this adds a
// second root beside it.
void DataController::insertFirstRevision(ModelObject& event, ModelContext& context) {
    if (!RevisionStore::hasRevisions(context)) return;
    accountGuard_.requireWritableSession();
    appendRevision(event, false, std::nullopt, context);
}

void DataController::appendRevision(ModelObject& event, bool purged, const std::optional<UUID>& parent,
                                    ModelContext& context) {
    const UUID eventID = event.get(EventEntity::id);
    const TimeZone systemTimeZone = TimeZone::system();
    EventSyncPayload payload(EventRowMapping::event(event, ImageBytes::included), purged, systemTimeZone);
    // Redacting before validating means that the check sees exactly what will be stored.
    if (purged) payload = payload.redacted(Clock::now());
    payload.validate(eventID, systemTimeZone);
    // A tombstone carries no image, so a day whose image could never be an attachment can still be purged.
    if (!purged) revisionStore_.preserveAttachment(event, context);

    // The empty list at the end says that an ordinary edit resolves no other tips; only its parent
    // is superseded.
    const EventRevision revision(UUID::random(), eventID, parent, deviceID(defaults_), Clock::now(), payload, {});
    auto row = ModelObject::make(EventRevisionEntity::description());
    EventRevisionRowMapping::write(revision, *row);
    context.insert(row);
}

// Without an event this creates a day, otherwise it edits the given row. Checks run first, then
// the row and its revision are saved together, and old icon files and pins are handled only after
// that.
void DataController::save(const EventDraft& draft, const std::shared_ptr<ModelObject>& event, ModelContext& context,
                          const std::optional<QImage>& image) {
    if (const auto error = startupError()) throw EventValidationError("数据库尚未恢复：" + *error);
    const Date now = Clock::now();
    // The draft is checked and applied in the app's time zone, while payloads are built and
    // validated in the system's.
    const TimeZone timeZone = AppTimeZone::current(defaults_);
    const TimeZone systemTimeZone = TimeZone::system();
    if (const auto message = draft.validationMessage(now, timeZone)) throw EventValidationError(*message);
    accountGuard_.requireWritableSession();

    std::optional<RestoreSnapshot> snapshot;
    std::optional<std::string> oldIcon;
    std::shared_ptr<ModelObject> row = event;
    if (event) {
        const UUID eventID = event->get(EventEntity::id);
        revisionStore_.requireSupportedHistory(eventID, context);
        if (!isActiveRow(*event, context)) throw EventValidationError(staleDraftMessage);
        const EventSyncPayload current(EventRowMapping::event(*event, ImageBytes::included), false, systemTimeZone);
        // The row can be active and still have changed since the editor opened. If the draft began
        // from content X and the row now holds Y, saving would silently overwrite Y. A draft
        // without a source snapshot skips this comparison.
        if (draft.sourceSnapshot() && !current.sameContent(*draft.sourceSnapshot())) {
            throw EventValidationError(staleDraftMessage);
        }
        snapshot = RestoreSnapshot{current, imageOf(*event), event->get(EventEntity::recurrenceRaw)};
        // An image over the limit can never be an attachment; the user may still replace or remove it,
        // and keeping it is refused when the revision is recorded.
        if (snapshot->image && snapshot->image->size() <= RevisionStore::attachmentLimit) {
            // Has to run while the row still holds the old image, because the write below may
            // replace it. An image of exactly the limit is included.
            revisionStore_.preserveAttachment(*event, context);
        }
        oldIcon = event->get(EventEntity::iconFile);
    } else {
        Event fresh(now);
        fresh.setTargetDate(draft.solarDate());
        row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(fresh, *row, ImageBytes::included);
    }

    EventDraft working = draft;
    std::optional<std::string> newIcon;
    try {
        if (image) {
            // This writes a file at once, which the context's rollback cannot undo, so the catch
            // block removes it by name.
            newIcon = icons_.savePNG(*image);
            working.setIconFile(newIcon);
            working.setPresetIcon(std::nullopt);
        }
        // Starting from the row's own values keeps whatever the draft does not set.
        Event value = EventRowMapping::event(*row, ImageBytes::included);
        working.apply(value, now, timeZone);
        // A new icon supplies its own bytes, a day without an icon file loses its bytes, and a
        // named file without bytes is read from disk. In the remaining case, a file with bytes
        // already on the row, the bytes stay.
        if (newIcon) {
            value.setIconImageData(IconFiles::read(icons_.directory(), *newIcon));
        } else if (!value.iconFile()) {
            value.setIconImageData(std::nullopt);
        } else if (!value.iconImageData()) {
            value.setIconImageData(IconFiles::read(icons_.directory(), *value.iconFile()));
        }
        EventRowMapping::write(value, *row, ImageBytes::included);
        if (!event) context.insert(row);
        // Must follow the write, since the revision is taken from the row.
        insertRevision(*row, false, context);
        context.save();
    } catch (...) {
        context.rollback();
        // The editor may keep using this row object, so its earlier content is written back
        // explicitly after the rollback. A new day has no snapshot and needs none.
        if (snapshot) {
            StoreMaintenance::applyArchivedPayload(snapshot->payload, snapshot->image, *row);
            row->set(EventEntity::iconFile, snapshot->payload.iconFile);
            row->set(EventEntity::recurrenceRaw, snapshot->rule);
        }
        if (newIcon) icons_.remove(newIcon);
        throw;
    }

    // An icon that was removed also differs from the old name, so both replacing and removing lead
    // here. Waiting for the save keeps the file available if the edit fails.
    if (oldIcon && working.iconFile() != oldIcon) icons_.deleteUnreferenced({*oldIcon}, context);
    const UUID eventID = row->get(EventEntity::id);
    if (working.pinned()) {
        // Clearing the pin only when this day holds it keeps an unpinned draft from removing
        // another day's pin.
        pins_.pin(eventID, true);
    } else if (pins_.isPinned(eventID)) {
        pins_.pin(std::nullopt, true);
    }
    shell_.dataChanged();
}

// If the day's ID already has one live tip, the new revision continues from it; a purged or
// conflicting history throws, and the rollback takes the new row out again.
void DataController::insert(const Event& day, ModelContext& context) {
    if (const auto error = startupError()) throw EventValidationError("数据库尚未恢复：" + *error);
    accountGuard_.requireWritableSession();
    auto row = ModelObject::make(EventEntity::description());
    EventRowMapping::write(day, *row, ImageBytes::included);
    try {
        context.insert(row);
        insertRevision(*row, false, context);
        context.save();
    } catch (...) {
        context.rollback();
        throw;
    }
    shell_.dataChanged();
}

}  // namespace kelvo
