/*
 * Reads day histories, checks them and finds the image bytes of a version. The queries over all
 * days pass a visitor to `forEachHistory`, which takes facts from the cache when it follows the
 * given context and otherwise decodes all the revisions. Checks of a single day fetch its rows
 * directly, without the cache. Images are matched by digest, first among the attachments, then in
 * day rows, then in the icon directory. Stores whose schema lacks the revision or attachment
 * entity are handled as having none.
 */
#include "Kelvo/Services/Store/RevisionStore.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "Kelvo/Services/Store/IconFiles.hpp"
#include "Kelvo/Services/Store/RevisionHistoryCache.hpp"
#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

constexpr std::string_view unreadableHistoryMessage = "此日子有无法读取的修订，已保护为只读。请更新Kelvo或从完整归档恢复。";
constexpr std::string_view imageNotDownloadedForEditMessage = "这个版本的图片尚未下载完成，请稍后再编辑；原版本已保留。";
constexpr std::string_view imageTooLargeMessage = "图片超过同步大小限制";
constexpr std::string_view imageNotDownloadedMessage = "这个版本的图片尚未下载完成，请稍后重试；候选版本会继续保留。";
constexpr std::string_view legacyImageMissingMessage = "此旧版本的图片不在本机，暂时无法采用。请等待同步或从备份恢复。";

std::vector<EventRevision> revisionsOf(const std::vector<std::shared_ptr<ModelObject>>& rows) {
    std::vector<EventRevision> revisions;
    revisions.reserve(rows.size());
    for (const auto& row : rows) revisions.push_back(EventRevisionRowMapping::revision(*row));
    return revisions;
}

// Moves the bytes out of the local copy that `get` returned, which avoids copying an image twice.
std::optional<std::string> imageBytes(const ModelObject& event) {
    auto bytes = event.get(EventEntity::iconImageData);
    if (!bytes) return std::nullopt;
    return std::move(bytes->bytes);
}

}  // namespace

RevisionStore::RevisionStore(std::filesystem::path iconDirectory) : iconDirectory_(std::move(iconDirectory)) {}
// The destructor and the moves are defined here because the header only declares
// `RevisionHistoryCache`, and the unique_ptr needs the full type to delete it. A move passes on
// the pointer, so the cache keeps the address its observer captured.
RevisionStore::~RevisionStore() = default;
RevisionStore::RevisionStore(RevisionStore&&) noexcept = default;
RevisionStore& RevisionStore::operator=(RevisionStore&&) noexcept = default;

void RevisionStore::follow(ModelContext& context) {
    // The old cache goes first, so its observer is removed before the new one is added. Otherwise
    // both would be attached for a while if the context is the same.
    cache_.reset();
    cache_ = std::make_unique<RevisionHistoryCache>(context);
}

bool RevisionStore::readHistoriesInPart(ModelContext& context, std::size_t dayLimit, std::size_t rowLimit) const {
    // False means nothing is left to read, so a caller that loops until false ends at once for a
    // context that is not followed.
    if (!hasRevisions(context) || !cache_ || !cache_->follows(context)) return false;
    return cache_->readHistoriesInPart(dayLimit, rowLimit);
}

void RevisionStore::forEachHistory(ModelContext& context, const FactsVisit& visit) const {
    if (!hasRevisions(context)) return;
    // The cache answers only for the very context it was built on; any other one takes the full
    // reading below.
    if (cache_ && cache_->follows(context)) return cache_->forEachDay(visit);
    forEachHistoryReadInFull(context, visit);
}

void RevisionStore::forEachHistoryReadInFull(ModelContext& context, const FactsVisit& visit) {
    if (!hasRevisions(context)) return;
    const TimeZone systemTimeZone = TimeZone::system();
    for (const auto& [eventID, history] : histories(context)) {
        visit(eventID, HistoryFacts::of(eventID, history, systemTimeZone));
    }
}

// `positions` maps a day to its index in `grouped`. Revisions of days A, B, A give A with two
// revisions, then B with one.
std::vector<RevisionStore::DayHistory> RevisionStore::histories(ModelContext& context) {
    std::vector<DayHistory> grouped;
    std::unordered_map<UUID, std::size_t> positions;
    for (EventRevision& revision : revisionsOf(context.fetch(EventRevisionEntity::all()))) {
        // The size before the push is the index the new group will have. The event id is read here
        // and in the next line, before the revision is moved from.
        const auto [position, inserted] = positions.try_emplace(revision.eventID(), grouped.size());
        if (inserted) grouped.push_back({revision.eventID(), {}});
        grouped[position->second].revisions.push_back(std::move(revision));
    }
    return grouped;
}

bool RevisionStore::hasRevisions(const ModelContext& context) { return context.schema().hasEntity("EventRevision"); }

bool RevisionStore::hasAttachments(const ModelContext& context) {
    return context.schema().hasEntity("EventAttachment");
}

// One revision that fails makes the whole day throw, so a caller gets either the complete history
// or none of it. A store without revisions gives an empty history.
std::vector<EventRevision> RevisionStore::readableHistory(const UUID& eventID, ModelContext& context) const {
    if (!hasRevisions(context)) return {};
    std::vector<EventRevision> history = revisionsOf(context.fetch(EventRevisionEntity::withEventID(eventID)));
    const TimeZone systemTimeZone = TimeZone::system();
    for (const EventRevision& revision : history) {
        const auto payload = revision.payload();
        if (!payload) throw EventValidationError(unreadableHistoryMessage);
        payload->validate(eventID, systemTimeZone);
    }
    if (RevisionGraph::lacksEffectiveTip(history)) throw EventValidationError(unreadableHistoryMessage);
    return history;
}

void RevisionStore::requireSupportedHistory(const UUID& eventID, ModelContext& context) const {
    if (!hasRevisions(context)) return;
    // The history is checked before the row is looked up, so a day whose row is gone still throws
    // when its history is unreadable.
    const std::vector<EventRevision> history = readableHistory(eventID, context);
    const auto rows = context.fetch(EventEntity::withID(eventID));
    if (rows.empty()) return;
    const TimeZone systemTimeZone = TimeZone::system();
    const Event day = EventRowMapping::event(*rows.front(), ImageBytes::omitted);
    EventSyncPayload(day, false, systemTimeZone).validate(eventID, systemTimeZone);

    const std::vector<EventRevision> tips = RevisionGraph::effectiveTips(history);
    // With several tips there is no one version to compare the row with, so the image check is
    // skipped and a conflict does not throw here.
    if (tips.size() != 1) return;
    const auto tip = tips.front().payload();
    // Only the presence of bytes in the row is tested, not their digest. A tip without an image
    // hash passes.
    if (tip && tip->iconImageHash && !rows.front()->get(EventEntity::iconImageData)) {
        throw EventValidationError(imageNotDownloadedForEditMessage);
    }
}

std::vector<UUID> RevisionStore::revisionIssues(ModelContext& context) const {
    std::vector<UUID> issues;
    // The visiting order of the cache is that of a hash map, so the sort below is what makes the
    // result repeatable.
    forEachHistory(context, [&](const UUID& eventID, const HistoryFacts& facts) {
        if (!facts.readable) issues.push_back(eventID);
    });
    // Byte order of ids is the order of their upper-case text.
    std::sort(issues.begin(), issues.end());
    return issues;
}

std::unordered_set<UUID> RevisionStore::purgedEventIDs(ModelContext& context) const {
    std::unordered_set<UUID> purged;
    forEachHistory(context, [&](const UUID& eventID, const HistoryFacts& facts) {
        if (facts.purged) purged.insert(eventID);
    });
    return purged;
}

namespace {

// The returned visitor holds a reference to `groups`, so the vector must outlive it and must not
// be moved from until the visits are over. Each conflict is copied, since the facts belong to the
// caller.
auto conflictCollector(std::vector<ConflictGroup>& groups) {
    return [&groups](const UUID&, const HistoryFacts& facts) {
        if (facts.conflict) groups.push_back(*facts.conflict);
    };
}

std::vector<ConflictGroup> byDay(std::vector<ConflictGroup> groups) {
    // Byte order of ids is the order of their upper-case text.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.eventID < b.eventID; });
    return groups;
}

}  // namespace

std::vector<ConflictGroup> RevisionStore::pendingConflicts(ModelContext& context) const {
    std::vector<ConflictGroup> groups;
    forEachHistory(context, conflictCollector(groups));
    return byDay(std::move(groups));
}

std::vector<ConflictGroup> RevisionStore::pendingConflictsReadInFull(ModelContext& context) {
    std::vector<ConflictGroup> groups;
    forEachHistoryReadInFull(context, conflictCollector(groups));
    return byDay(std::move(groups));
}

void RevisionStore::preserveAttachment(const ModelObject& event, ModelContext& context) const {
    if (!hasAttachments(context)) return;
    auto bytes = imageBytes(event);
    if (!bytes) return;
    // Exactly 2,000,000 bytes still pass; one more throws. This comes before the digest and the
    // lookup, so nothing has been inserted when it throws.
    if (bytes->size() > attachmentLimit) throw EventValidationError(imageTooLargeMessage);
    const std::string digest = EventSyncPayload::imageHash(*bytes);
    // The digest only narrows the candidates; the comparison of all bytes decides. A row filed
    // under this digest with other content does not count as a copy, and a new one is inserted.
    for (const auto& attachment : context.fetch(EventAttachmentEntity::withContentHash(digest))) {
        if (attachment->get(EventAttachmentEntity::content).bytes == *bytes) return;
    }
    auto row = ModelObject::make(EventAttachmentEntity::description());
    // The bytes are moved away here, so the digest and the comparisons must come before this.
    EventAttachmentRowMapping::write(EventAttachment(std::move(*bytes)), *row);
    context.insert(row);
}

std::optional<std::string> RevisionStore::attachmentData(const EventSyncPayload& payload, ModelContext& context,
                                                         bool required) const {
    // A purged version has no image to find, so this gives nothing even when `required` is true.
    if (payload.purged) return std::nullopt;
    if (const auto& hash = payload.iconImageHash) {
        if (hasAttachments(context)) {
            for (const auto& attachment : context.fetch(EventAttachmentEntity::withContentHash(*hash))) {
                Blob content = attachment->get(EventAttachmentEntity::content);
                // An attachment that is too large or does not match its digest is passed over, and
                // the search goes on with the next one and then the other sources.
                if (content.bytes.size() > attachmentLimit) continue;
                if (EventSyncPayload::imageHash(content.bytes) == *hash) return std::move(content.bytes);
            }
        }
        // The row may hold the image of another version of the day, so its bytes count only when
        // their digest is the one asked for.
        for (const auto& row : context.fetch(EventEntity::withID(payload.id))) {
            auto bytes = imageBytes(*row);
            if (bytes && EventSyncPayload::imageHash(*bytes) == *hash) return bytes;
        }
        // The same holds for the file: a name alone does not show that its content belongs to this
        // version.
        if (payload.iconFile) {
            auto bytes = IconFiles::read(iconDirectory_, *payload.iconFile);
            if (bytes && EventSyncPayload::imageHash(*bytes) == *hash) return bytes;
        }
        if (required) throw EventValidationError(imageNotDownloadedMessage);
        return std::nullopt;
    }
    // From here on the version has no digest. Without a file name it simply has no image, which is
    // not an error even when `required`; with one, the file is taken as it is, as there is nothing
    // to compare it with.
    if (!payload.iconFile) return std::nullopt;
    auto bytes = IconFiles::read(iconDirectory_, *payload.iconFile);
    if (!bytes && required) throw EventValidationError(legacyImageMissingMessage);
    return bytes;
}

}  // namespace kelvo
