// The reconciliation after sync: how RevisionStore brings rows, histories and attachments back in
// line once the mirror has imported rows from other computers.

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "Kelvo/Services/Store/RevisionHistoryCache.hpp"
#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "Kelvo/Services/Store/StoreMaintenance.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

using Row = std::shared_ptr<ModelObject>;

// One revision as this run read it; the payload is decoded once and follows the redaction.
struct RevisionRecord {
    Row row;
    EventRevision revision;
    std::optional<EventSyncPayload> payload;
    bool readable = false;
};

std::optional<std::string> imageOf(const ModelObject& row) {
    auto bytes = row.get(EventEntity::iconImageData);
    if (!bytes) return std::nullopt;
    return std::move(bytes->bytes);
}

// Equal content makes an equal id, so computers that turn the same copy into a version agree on it.
UUID duplicateVersionID(const EventSyncPayload& payload) {
    EventSyncPayload key = payload;
    key.formatVersion = 2;
    if (key.iconImageHash) key.iconFile.reset();
    const std::string digest = EventSyncPayload::imageHash(EventSyncPayload::encode(key));
    const std::string text = digest.substr(0, 8) + "-" + digest.substr(8, 4) + "-" + digest.substr(12, 4) + "-" +
                             digest.substr(16, 4) + "-" + digest.substr(20, 12);
    return *UUID::parse(text);
}

}  // namespace

struct RevisionStore::SyncedState {
    TimeZone systemTimeZone = TimeZone::system();
    std::unordered_map<UUID, std::vector<RevisionRecord>> histories;
    std::unordered_map<UUID, std::vector<Row>> rowsByID;
    // Ids of the rows in the order they first appear.
    std::vector<UUID> rowIDs;
    std::set<std::string> redactedHashes;
    // The days looked at, when not every day was.
    std::optional<std::vector<UUID>> days;
    // Days whose outcome waits for an image this computer lacks, so a later run may differ without
    // any change to the store.
    std::unordered_set<UUID> waiting;

    explicit SyncedState(ModelContext& context) {
        for (Row& row : context.fetch(EventRevisionEntity::all())) addRevision(std::move(row));
        for (Row& row : context.fetch(EventEntity::all())) addRow(std::move(row));
    }

    SyncedState(ModelContext& context, std::vector<UUID> only) {
        // In store order of their first rows, as a run over every day meets them.
        std::vector<std::pair<std::int64_t, Row>> rows;
        for (const UUID& eventID : only) {
            for (Row& row : context.fetch(EventRevisionEntity::withEventID(eventID))) addRevision(std::move(row));
            for (Row& row : context.fetch(EventEntity::withID(eventID))) {
                const std::int64_t key = row->persistentID().value_or(0);
                rows.emplace_back(key, std::move(row));
            }
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& entry : rows) addRow(std::move(entry.second));
        days = std::move(only);
    }

    void addRevision(Row row) {
        EventRevision revision = EventRevisionRowMapping::revision(*row);
        const UUID eventID = revision.eventID();
        add(std::move(row), std::move(revision), eventID);
    }

    void addRow(Row row) {
        const UUID id = row->get(EventEntity::id);
        auto& rows = rowsByID[id];
        if (rows.empty()) rowIDs.push_back(id);
        rows.push_back(std::move(row));
    }

    // The days this run leaves as a later run would find them, unless the store changes.
    std::vector<UUID> settledDays() const {
        std::unordered_set<UUID> looked;
        if (days) looked.insert(days->begin(), days->end());
        looked.insert(rowIDs.begin(), rowIDs.end());
        for (const auto& entry : histories) looked.insert(entry.first);
        std::vector<UUID> settled;
        for (const UUID& eventID : looked) {
            if (!waiting.contains(eventID)) settled.push_back(eventID);
        }
        return settled;
    }

    void add(Row row, EventRevision revision, const UUID& eventID) {
        RevisionRecord record{std::move(row), std::move(revision), std::nullopt, false};
        record.payload = record.revision.payload();
        if (record.payload) {
            try {
                record.payload->validate(eventID, systemTimeZone);
                record.readable = true;
            } catch (const EventValidationError&) {
                // Kept as unreadable: its day is left alone and no image is cleaned up.
            }
        }
        histories[eventID].push_back(std::move(record));
    }

    EventSyncPayload contentOf(const ModelObject& row) const {
        return EventSyncPayload(EventRowMapping::event(row, ImageBytes::included), false, systemTimeZone);
    }

    // Whether the row already holds the version's content and its image. Equal bytes have the digest
    // the version names (the image was found under it), so the row's bytes need no digest of their own.
    bool follows(const ModelObject& row, const EventSyncPayload& tip, const std::optional<std::string>& image) const {
        if (imageOf(row) != image) return false;
        if (image && !tip.iconImageHash) return false;
        EventSyncPayload content(EventRowMapping::event(row, ImageBytes::omitted), false, systemTimeZone);
        if (image) content.iconImageHash = tip.iconImageHash;
        return tip.sameContent(content);
    }

    static std::vector<EventRevision> revisionsOf(const std::vector<RevisionRecord>& history) {
        std::vector<EventRevision> revisions;
        revisions.reserve(history.size());
        for (const RevisionRecord& record : history) revisions.push_back(record.revision);
        return revisions;
    }

    // Readable as the history checks see it: every revision readable, and a current version to follow.
    static bool isReadable(const std::vector<RevisionRecord>& history) {
        return std::all_of(history.begin(), history.end(), [](const auto& record) { return record.readable; }) &&
               !RevisionGraph::lacksEffectiveTip(revisionsOf(history));
    }

    // The records of the effective tips, in their order; of repeated revision ids the first counts.
    static std::vector<const RevisionRecord*> effectiveTips(const std::vector<RevisionRecord>& history) {
        std::vector<const RevisionRecord*> tips;
        for (const EventRevision& tip : RevisionGraph::effectiveTips(revisionsOf(history))) {
            const auto record = std::find_if(history.begin(), history.end(), [&](const auto& candidate) {
                return candidate.revision.revisionID() == tip.revisionID();
            });
            tips.push_back(&*record);
        }
        return tips;
    }

    static bool isPurged(const std::vector<const RevisionRecord*>& tips) {
        return std::any_of(tips.begin(), tips.end(), [](const auto* tip) { return tip->payload->purged; });
    }

    static bool inHistory(const EventSyncPayload& content, const std::vector<RevisionRecord>& history) {
        return std::any_of(history.begin(), history.end(), [&](const RevisionRecord& record) {
            return record.readable && record.payload->sameContent(content);
        });
    }
};

void RevisionStore::reconcileSyncedState(ModelContext& context, Date now) const {
    if (!hasRevisions(context)) return;
    RevisionHistoryCache* cache = cache_ && cache_->follows(context) ? cache_.get() : nullptr;
    std::vector<UUID> days = cache ? cache->unsettledDays(now, redactionAge) : std::vector<UUID>();
    SyncedState state = cache && days.size() <= RevisionHistoryCache::dayByDayLimit ? SyncedState(context, std::move(days))
                                                                                    : SyncedState(context);
    reconcile(state, context, now, cache);
}

bool RevisionStore::reconcileSyncedStatePart(ModelContext& context, Date now, std::size_t dayLimit,
                                             std::unordered_set<UUID>& run) const {
    if (!hasRevisions(context)) return false;
    if (!cache_ || !cache_->follows(context)) {
        reconcileSyncedState(context, now);
        return false;
    }
    std::vector<UUID> part;
    bool remain = false;
    for (const UUID& eventID : cache_->unsettledDays(now, redactionAge)) {
        if (run.contains(eventID)) continue;
        if (part.size() == dayLimit) {
            remain = true;
            break;
        }
        part.push_back(eventID);
    }
    run.insert(part.begin(), part.end());
    SyncedState state(context, std::move(part));
    reconcile(state, context, now, cache_.get());
    return remain;
}

void RevisionStore::reconcile(SyncedState& state, ModelContext& context, Date now, RevisionHistoryCache* cache) const {
    preserveDuplicateVersions(state, context, now);
    for (const auto& [eventID, history] : state.histories) {
        if (SyncedState::isReadable(history)) followHistory(state, eventID, context, now);
    }
    if (hasAttachments(context)) deleteRedactedImages(state, context);
    if (!cache) {
        if (context.hasChanges()) context.save();
        return;
    }
    // Before the save, whose notice unsettles again every day it changes.
    const std::vector<UUID> settled = state.settledDays();
    cache->markSettled(settled);
    try {
        if (context.hasChanges()) context.save();
    } catch (...) {
        cache->unsettle(settled);
        throw;
    }
}

void RevisionStore::preserveDuplicateVersions(SyncedState& state, ModelContext& context, Date now) const {
    for (const UUID& eventID : state.rowIDs) {
        std::vector<Row>& rows = state.rowsByID[eventID];
        if (rows.size() < 2) continue;
        std::vector<RevisionRecord>& history = state.histories[eventID];
        if (!SyncedState::isReadable(history)) continue;
        if (SyncedState::isPurged(SyncedState::effectiveTips(history))) continue;

        // A row whose content is rejected never becomes a version, and is never taken for a copy.
        std::vector<std::pair<Row, EventSyncPayload>> valid;
        for (const Row& row : rows) {
            EventSyncPayload content = state.contentOf(*row);
            try {
                content.validate(eventID, state.systemTimeZone);
            } catch (const EventValidationError&) {
                continue;
            }
            valid.emplace_back(row, std::move(content));
        }
        std::vector<EventSyncPayload> distinct;
        for (const auto& entry : valid) {
            const EventSyncPayload& content = entry.second;
            const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                          [&](const auto& kept) { return kept.sameContent(content); });
            if (!seen) distinct.push_back(content);
        }

        if (history.empty() && distinct.size() == 1) {
            for (std::size_t index = 1; index < valid.size(); ++index) {
                context.deleteObject(valid[index].first);
                std::erase(rows, valid[index].first);
            }
            continue;
        }

        for (const Row& row : rows) {
            // Too large to travel as an attachment; the row keeps its bytes and still becomes a version.
            const auto bytes = row->get(EventEntity::iconImageData);
            if (bytes && bytes->bytes.size() > attachmentLimit) continue;
            preserveAttachment(*row, context);
        }
        for (const EventSyncPayload& content : distinct) {
            if (SyncedState::inHistory(content, history)) continue;
            EventRevision version(duplicateVersionID(content), eventID, std::nullopt, std::string(duplicateDeviceID),
                                  now, content, {});
            auto row = ModelObject::make(EventRevisionEntity::description());
            EventRevisionRowMapping::write(version, *row);
            context.insert(row);
            state.add(std::move(row), std::move(version), eventID);
        }
    }
}

void RevisionStore::followHistory(SyncedState& state, const UUID& eventID, ModelContext& context, Date now) const {
    std::vector<RevisionRecord>& history = state.histories[eventID];
    const std::vector<const RevisionRecord*> tips = SyncedState::effectiveTips(history);
    std::vector<Row>& rows = state.rowsByID[eventID];

    if (SyncedState::isPurged(tips)) {
        for (const Row& row : rows) context.deleteObject(row);
        rows.clear();
        if (tips.size() != 1 || now.timeIntervalSince(tips.front()->revision.createdAt()) < redactionAge) return;
        for (RevisionRecord& record : history) {
            if (HistoryFacts::isRedacted(*record.payload)) continue;
            if (record.payload->iconImageHash) state.redactedHashes.insert(*record.payload->iconImageHash);
            EventSyncPayload tombstone = record.payload->redacted(now);
            std::string bytes = EventSyncPayload::encode(tombstone);
            record.row->set(EventRevisionEntity::payloadData, Blob{bytes});
            record.revision.setPayloadData(std::move(bytes));
            record.payload = std::move(tombstone);
        }
        return;
    }
    if (tips.size() != 1) return;

    const EventSyncPayload& tip = *tips.front()->payload;
    const std::optional<std::string> image = attachmentData(tip, context, false);
    if (!image && (tip.iconImageHash || tip.iconFile)) state.waiting.insert(eventID);
    Row first = rows.empty() ? nullptr : rows.front();
    if (!first) {
        Event fresh(Clock::now());
        fresh.setId(eventID);
        fresh.setName(tip.name);
        fresh.setTargetDate(tip.targetDate);
        first = ModelObject::make(EventEntity::description());
        EventRowMapping::write(fresh, *first, ImageBytes::included);
    }
    if (!state.follows(*first, tip, image)) StoreMaintenance::applyArchivedPayload(tip, image, *first);
    if (!first->context()) context.insert(first);

    // Only a copy of content the history holds may go; anything else would be lost with its row.
    for (std::size_t index = 1; index < rows.size(); ++index) {
        if (SyncedState::inHistory(state.contentOf(*rows[index]), history)) context.deleteObject(rows[index]);
    }
}

void RevisionStore::deleteRedactedImages(SyncedState& state, ModelContext& context) const {
    const std::string listName(pendingImageDeletions);
    std::set<std::string> due = context.localList(listName);
    due.insert(state.redactedHashes.begin(), state.redactedHashes.end());
    if (due.empty()) return;
    if (state.days) {
        // Whether an image is still referenced is a question about every day.
        SyncedState whole(context);
        whole.redactedHashes = std::move(state.redactedHashes);
        return deleteRedactedImages(whole, context);
    }

    const bool hasIssues = std::any_of(state.histories.begin(), state.histories.end(),
                                       [](const auto& entry) { return !SyncedState::isReadable(entry.second); });
    if (hasIssues) {
        // An unreadable revision might still name one of them; try again in a later run.
        context.setLocalList(listName, due);
        return;
    }

    std::set<std::string> referenced;
    for (const auto& [eventID, history] : state.histories) {
        for (const RevisionRecord& record : history) {
            if (record.payload && record.payload->iconImageHash) referenced.insert(*record.payload->iconImageHash);
        }
    }
    for (const Row& row : context.fetch(EventEntity::all())) {
        if (const auto bytes = imageOf(*row)) referenced.insert(EventSyncPayload::imageHash(*bytes));
    }
    for (const Row& attachment : context.fetch(EventAttachmentEntity::all())) {
        const std::string hash = attachment->get(EventAttachmentEntity::contentHash);
        if (due.contains(hash) && !referenced.contains(hash)) context.deleteObject(attachment);
    }
    context.setLocalList(listName, {});
}

}  // namespace kelvo
