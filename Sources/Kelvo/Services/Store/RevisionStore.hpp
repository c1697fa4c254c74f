#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "Kelvo/Services/Store/HistoryFacts.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/EventRevision.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

class RevisionHistoryCache;

// The store owner's checks of day histories before anything is written, and the image bytes kept as
// attachments under their digest. Nothing here saves, rolls back or signals; the callers do.
//
// A revision is readable when its payload decodes and is valid for its day; a history is readable
// when every revision is and it has an effective tip (a history without one can be neither extended
// nor resolved).
class RevisionStore {
public:
    // Image bytes over this many are never kept as an attachment, nor taken from one.
    static constexpr std::size_t attachmentLimit = 2'000'000;

    // `iconDirectory`: where a version that names its image by file looks for it.
    explicit RevisionStore(std::filesystem::path iconDirectory);
    ~RevisionStore();
    RevisionStore(RevisionStore&&) noexcept;
    RevisionStore& operator=(RevisionStore&&) noexcept;

    // From now on the reads of every history of `context` (the store owner's main context) and the
    // reconciliation's look at what changed since they last ran instead of decoding everything; the
    // results are the same. Other contexts are read in full as before. Attach before any observer of
    // the context that reads through this store.
    void follow(ModelContext& context);

    // The revisions of one day, in store order.
    struct DayHistory {
        UUID eventID;
        std::vector<EventRevision> revisions;
    };

    static bool hasRevisions(const ModelContext& context);
    static bool hasAttachments(const ModelContext& context);

    // Every revision of the store grouped by day, days in the order they first appear.
    static std::vector<DayHistory> histories(ModelContext& context);

    // Every revision of the day, in store order; throws EventValidationError when the history is not
    // readable.
    std::vector<EventRevision> readableHistory(const UUID& eventID, ModelContext& context) const;
    // Throws EventValidationError when the day must not be edited: its history is not readable, its
    // row's own content is invalid, or its one current version names an image the row lacks.
    void requireSupportedHistory(const UUID& eventID, ModelContext& context) const;
    // Reads the histories of the followed context ahead of the first call that needs them, up to
    // `rowLimit` revision rows, then `dayLimit` days, at a time; true while rows or days remain.
    // Nothing to do for any other context.
    bool readHistoriesInPart(ModelContext& context, std::size_t dayLimit, std::size_t rowLimit) const;
    // The days whose history is not readable, each once, ascending by upper-case id text.
    std::vector<UUID> revisionIssues(ModelContext& context) const;
    // The days one of whose current versions is a purge tombstone.
    std::unordered_set<UUID> purgedEventIDs(ModelContext& context) const;
    // Days whose history has two or more current versions that can be read, by ascending id.
    std::vector<ConflictGroup> pendingConflicts(ModelContext& context) const;
    // The same without a cache, for any context.
    static std::vector<ConflictGroup> pendingConflictsReadInFull(ModelContext& context);
    // Keeps the day row's image bytes as an attachment unless one with the same bytes exists; throws
    // EventValidationError for bytes over the limit. The insertion stays unsaved.
    void preserveAttachment(const ModelObject& event, ModelContext& context) const;
    // The image bytes of a version, from an attachment, a day row or the icon file; absent when none
    // is on this computer, or an EventValidationError when `required`.
    std::optional<std::string> attachmentData(const EventSyncPayload& payload, ModelContext& context,
                                              bool required) const;

    // After rows arrived from other computers: each day row follows its history's one current
    // version, rows of one day with different content become versions the user chooses between,
    // purged days lose their rows, and a purge older than `redactionAge` blanks its whole history
    // and drops the images only that history held. Saves when anything changed; on an error the
    // changes made so far stay in the context, unsaved. `now` dates the redaction and the new
    // versions.
    void reconcileSyncedState(ModelContext& context, Date now) const;
    // The same in parts, so that a large store's first run need not hold the caller for long: each
    // call looks at up to `dayLimit` of the days that need it and that `run` does not hold yet, adds
    // them to `run`, and answers whether such days remain. A context this store does not follow is
    // reconciled whole at the first call.
    bool reconcileSyncedStatePart(ModelContext& context, Date now, std::size_t dayLimit,
                                  std::unordered_set<UUID>& run) const;

    static constexpr double redactionAge = 2'592'000;
    // The device of every version made from a duplicate row.
    static constexpr std::string_view duplicateDeviceID = "recovered-copy";
    // The local list of the store file that holds redacted images whose deletion is still due.
    static constexpr std::string_view pendingImageDeletions = "redactedImageHashes";

private:
    struct SyncedState;
    using FactsVisit = std::function<void(const UUID& eventID, const HistoryFacts& facts)>;

    void forEachHistory(ModelContext& context, const FactsVisit& visit) const;
    static void forEachHistoryReadInFull(ModelContext& context, const FactsVisit& visit);

    void reconcile(SyncedState& state, ModelContext& context, Date now, RevisionHistoryCache* cache) const;
    void preserveDuplicateVersions(SyncedState& state, ModelContext& context, Date now) const;
    void followHistory(SyncedState& state, const UUID& eventID, ModelContext& context, Date now) const;
    void deleteRedactedImages(SyncedState& state, ModelContext& context) const;

    std::filesystem::path iconDirectory_;
    std::unique_ptr<RevisionHistoryCache> cache_;
};

}  // namespace kelvo
