#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Kelvo/Services/Store/HistoryFacts.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

// The facts of every day's history in one store, decoded once and read again only for the days a
// save touched, plus which days the last reconciliation left settled. It follows the context's own
// saves; a commit by another connection or a change of the system zone (which the validity checks
// read) drops everything. Unsaved changes are read fresh at each call and never kept, so a rollback
// needs no notice. Main thread only, like the context.
//
// Observers run in the order they were added: attach the cache before any observer that reads
// through it.
class RevisionHistoryCache {
public:
    explicit RevisionHistoryCache(ModelContext& context);
    ~RevisionHistoryCache();
    RevisionHistoryCache(const RevisionHistoryCache&) = delete;
    RevisionHistoryCache& operator=(const RevisionHistoryCache&) = delete;

    bool follows(const ModelContext& context) const { return &context == &context_; }

    // Every day with a history, with its facts as the context reads now.
    void forEachDay(const std::function<void(const UUID& eventID, const HistoryFacts& facts)>& visit);

    // Past this many days to look at one by one, one pass over every day is cheaper.
    static constexpr std::size_t dayByDayLimit = 256;

    // The days a reconciliation at `now` must look at: those not settled since their rows or
    // history last changed, those with unsaved changes, and purges that `redactionAge` makes due.
    std::vector<UUID> unsettledDays(Date now, double redactionAge);
    // After a reconciliation that looked at them, before its save: a day changed by that save
    // becomes unsettled again through the save's notice.
    void markSettled(const std::vector<UUID>& days);
    void unsettle(const std::vector<UUID>& days);

    // Reads the histories ahead of the first call that needs them, a part at a time: up to
    // `rowLimit` revision rows per call, then up to `dayLimit` days' facts per call. True while rows
    // or days remain unread. A save while rows are read starts them over.
    bool readHistoriesInPart(std::size_t dayLimit, std::size_t rowLimit);

private:
    void bringUpToDate();
    // Whether everything must be read again: nothing read yet, another connection's commit or
    // another system zone. Also notes the days with unsaved changes.
    bool checkStoreAndZone();
    // Forgets everything and reads the revision rows again from the first.
    void startReadingRows();
    // Reads up to `rowLimit` revision rows past the last one read; after the last of them, the
    // day rows, and the store counts as read.
    void readRowsPart(std::size_t rowLimit);
    void decodeUnread(std::size_t dayLimit);
    // Decodes a day whose revision rows have all been read.
    void decodeComplete(const UUID& eventID);
    void readDay(const UUID& eventID);
    void noteSave(const SaveChanges& changes);
    std::unordered_set<UUID> daysTouchedBy(const SaveChanges& changes, bool remember);

    ModelContext& context_;
    int observer_ = 0;
    bool loaded_ = false;
    // While the revision rows are read a part at a time: the key of the last one read.
    std::optional<std::int64_t> readUpTo_;
    std::int64_t otherConnectionsVersion_ = 0;
    std::optional<TimeZone> zone_;
    // Days with unsaved changes at the last call.
    std::unordered_set<UUID> pendingDays_;
    std::unordered_map<UUID, HistoryFacts> facts_;
    // Histories read from the store whose facts are not decoded yet.
    std::unordered_map<UUID, std::vector<EventRevision>> unread_;
    // While the revision rows are read a part at a time: how many rows of each day are still to
    // come, so that a day is decoded once its last row is in instead of every history waiting for
    // the last part.
    std::unordered_map<UUID, std::int64_t> rowsToCome_;
    // Days whose history a save changed since their facts were read.
    std::unordered_set<UUID> stale_;
    // Every day id seen with a row or a revision.
    std::unordered_set<UUID> knownDays_;
    std::unordered_set<UUID> settled_;
    // The day of each row key seen, per table, so that a row that changes its day leaves both stale.
    std::unordered_map<std::int64_t, UUID> revisionDays_;
    std::unordered_map<std::int64_t, UUID> rowDays_;
};

}  // namespace kelvo
