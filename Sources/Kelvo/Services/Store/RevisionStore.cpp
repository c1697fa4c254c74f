#include "Kelvo/Services/Store/RevisionStore.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "Kelvo/Services/Store/IconFiles.hpp"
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

bool isReadable(const EventRevision& revision, const TimeZone& systemTimeZone) {
    const auto payload = revision.payload();
    if (!payload) return false;
    try {
        payload->validate(revision.eventID(), systemTimeZone);
        return true;
    } catch (const EventValidationError&) {
        return false;
    }
}

bool isPurgeTombstone(const EventRevision& revision) {
    const auto payload = revision.payload();
    return payload && payload->purged;
}

std::optional<std::string> imageBytes(const ModelObject& event) {
    auto bytes = event.get(EventEntity::iconImageData);
    if (!bytes) return std::nullopt;
    return std::move(bytes->bytes);
}

}  // namespace

std::vector<RevisionStore::DayHistory> RevisionStore::histories(ModelContext& context) {
    std::vector<DayHistory> grouped;
    std::unordered_map<UUID, std::size_t> positions;
    for (EventRevision& revision : revisionsOf(context.fetch(EventRevisionEntity::all()))) {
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
    const std::vector<EventRevision> history = readableHistory(eventID, context);
    const auto rows = context.fetch(EventEntity::withID(eventID));
    if (rows.empty()) return;
    const TimeZone systemTimeZone = TimeZone::system();
    const Event day = EventRowMapping::event(*rows.front(), ImageBytes::omitted);
    EventSyncPayload(day, false, systemTimeZone).validate(eventID, systemTimeZone);

    const std::vector<EventRevision> tips = RevisionGraph::effectiveTips(history);
    if (tips.size() != 1) return;
    const auto tip = tips.front().payload();
    if (tip && tip->iconImageHash && !rows.front()->get(EventEntity::iconImageData)) {
        throw EventValidationError(imageNotDownloadedForEditMessage);
    }
}

std::vector<UUID> RevisionStore::revisionIssues(ModelContext& context) const {
    if (!hasRevisions(context)) return {};
    const TimeZone systemTimeZone = TimeZone::system();
    std::vector<UUID> issues;
    for (const auto& [eventID, history] : histories(context)) {
        const bool unreadable = std::any_of(history.begin(), history.end(), [&](const EventRevision& revision) {
            return !isReadable(revision, systemTimeZone);
        });
        if (unreadable || RevisionGraph::lacksEffectiveTip(history)) issues.push_back(eventID);
    }
    // Byte order of ids is the order of their upper-case text.
    std::sort(issues.begin(), issues.end());
    return issues;
}

std::unordered_set<UUID> RevisionStore::purgedEventIDs(ModelContext& context) const {
    if (!hasRevisions(context)) return {};
    std::unordered_set<UUID> purged;
    for (const auto& [eventID, history] : histories(context)) {
        const std::vector<EventRevision> tips = RevisionGraph::effectiveTips(history);
        if (std::any_of(tips.begin(), tips.end(), isPurgeTombstone)) purged.insert(eventID);
    }
    return purged;
}

void RevisionStore::preserveAttachment(const ModelObject& event, ModelContext& context) const {
    if (!hasAttachments(context)) return;
    auto bytes = imageBytes(event);
    if (!bytes) return;
    if (bytes->size() > attachmentLimit) throw EventValidationError(imageTooLargeMessage);
    const std::string digest = EventSyncPayload::imageHash(*bytes);
    for (const auto& attachment : context.fetch(EventAttachmentEntity::withContentHash(digest))) {
        if (attachment->get(EventAttachmentEntity::content).bytes == *bytes) return;
    }
    auto row = ModelObject::make(EventAttachmentEntity::description());
    EventAttachmentRowMapping::write(EventAttachment(std::move(*bytes)), *row);
    context.insert(row);
}

std::optional<std::string> RevisionStore::attachmentData(const EventSyncPayload& payload, ModelContext& context,
                                                         bool required) const {
    if (payload.purged) return std::nullopt;
    if (const auto& hash = payload.iconImageHash) {
        if (hasAttachments(context)) {
            for (const auto& attachment : context.fetch(EventAttachmentEntity::withContentHash(*hash))) {
                Blob content = attachment->get(EventAttachmentEntity::content);
                if (content.bytes.size() > attachmentLimit) continue;
                if (EventSyncPayload::imageHash(content.bytes) == *hash) return std::move(content.bytes);
            }
        }
        for (const auto& row : context.fetch(EventEntity::withID(payload.id))) {
            auto bytes = imageBytes(*row);
            if (bytes && EventSyncPayload::imageHash(*bytes) == *hash) return bytes;
        }
        if (payload.iconFile) {
            auto bytes = IconFiles::read(iconDirectory_, *payload.iconFile);
            if (bytes && EventSyncPayload::imageHash(*bytes) == *hash) return bytes;
        }
        if (required) throw EventValidationError(imageNotDownloadedMessage);
        return std::nullopt;
    }
    if (!payload.iconFile) return std::nullopt;
    auto bytes = IconFiles::read(iconDirectory_, *payload.iconFile);
    if (!bytes && required) throw EventValidationError(legacyImageMissingMessage);
    return bytes;
}

}  // namespace kelvo
