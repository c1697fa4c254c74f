/*
 * Keeps decoded facts per day in step with one context. Revision rows go from the store into
 * `unread_`, are decoded into `facts_`, and reach callers through `forEachDay` and
 * `unsettledDays`, which both call `bringUpToDate` first. The cache is in one of three states:
 * nothing read (`loaded_` false, `readUpTo_` empty), reading rows (`readUpTo_` set) or loaded.
 * `readHistoriesInPart` moves through them in slices, and `bringUpToDate` can finish what it
 * began. The save observer marks days stale and unsettled once loaded.
 */
#include "Kelvo/Services/Store/RevisionHistoryCache.hpp"

#include <algorithm>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"

namespace kelvo {
namespace {

bool isRevision(const ModelObject& object) { return object.entity().name() == "EventRevision"; }
bool isDay(const ModelObject& object) { return object.entity().name() == "Event"; }

// Takes a revision or a day row only; `daysTouchedBy` filters out other entities before calling
// it.
UUID dayOf(const ModelObject& object) {
    return isRevision(object) ? object.get(EventRevisionEntity::eventID) : object.get(EventEntity::id);
}

// The limit is inclusive: a purge whose age equals `redactionAge` is due.
bool isRedactionDue(const HistoryFacts& facts, Date now, double redactionAge) {
    return facts.unredactedPurge && now.timeIntervalSince(*facts.unredactedPurge) >= redactionAge;
}

}  // namespace

// The observer captures `this`, so the cache must stay at one address, and the context must
// outlive it for the destructor to remove the observer.
RevisionHistoryCache::RevisionHistoryCache(ModelContext& context) : context_(context) {
    observer_ = context_.addChangeObserver([this](const SaveChanges& changes) { noteSave(changes); });
}

RevisionHistoryCache::~RevisionHistoryCache() { context_.removeChangeObserver(observer_); }

void RevisionHistoryCache::noteSave(const SaveChanges& changes) {
    if (!loaded_) {
        // Rows read in earlier parts may be the ones this save changed.
        if (readUpTo_) startReadingRows();
        return;
    }
    // Facts are not read again here. `daysTouchedBy` has put days with changed revisions in
    // `stale_`, and the next `bringUpToDate` reads those.
    for (const UUID& day : daysTouchedBy(changes, true)) {
        knownDays_.insert(day);
        settled_.erase(day);
    }
}

// Also adds to `stale_` as a side effect, but only for revisions, since facts are built from
// revisions alone. `remember` is false for unsaved changes, so the key maps keep the saved day of
// a row in case of a rollback.
std::unordered_set<UUID> RevisionHistoryCache::daysTouchedBy(const SaveChanges& changes, bool remember) {
    std::unordered_set<UUID> days;
    const auto note = [&](const ModelObject& object) {
        if (!isRevision(object) && !isDay(object)) return;
        const UUID day = dayOf(object);
        days.insert(day);
        if (isRevision(object)) stale_.insert(day);
        auto& keys = isRevision(object) ? revisionDays_ : rowDays_;
        const auto key = object.persistentID();
        if (!key) return;
        // A row that moved from day A to day B touches both: B through its present value, A
        // through the day remembered for its key.
        if (const auto known = keys.find(*key); known != keys.end() && known->second != day) {
            days.insert(known->second);
            if (isRevision(object)) stale_.insert(known->second);
        }
        if (remember) keys[*key] = day;
    };
    for (const auto* list : {&changes.inserted, &changes.updated, &changes.deleted}) {
        for (const auto& object : *list) note(*object);
    }
    return days;
}

void RevisionHistoryCache::bringUpToDate() {
    // With 256 stale days they are still read one by one; with 257 everything is read again.
    if (checkStoreAndZone() || stale_.size() > dayByDayLimit) startReadingRows();
    if (readUpTo_) {
        stale_.insert(pendingDays_.begin(), pendingDays_.end());
        readRowsPart(SIZE_MAX);
    } else {
        for (const UUID& day : stale_) readDay(day);
    }
    decodeUnread(unread_.size());
    // Days with unsaved changes stay stale, so the next call reads them again even if a rollback
    // has undone the changes without notice.
    stale_ = pendingDays_;
}

bool RevisionHistoryCache::readHistoriesInPart(std::size_t dayLimit, std::size_t rowLimit) {
    if (checkStoreAndZone()) startReadingRows();
    // Days with unsaved changes are read again whole when decoded, whatever a part read of them.
    stale_.insert(pendingDays_.begin(), pendingDays_.end());
    // A call either reads rows or decodes days, not both. It answers true after reading rows even
    // when they were the last, because decoding is left to a later call.
    if (readUpTo_) {
        readRowsPart(rowLimit);
        return true;
    }
    decodeUnread(dayLimit);
    return !unread_.empty();
}

bool RevisionHistoryCache::checkStoreAndZone() {
    const std::int64_t version = context_.otherConnectionsVersion();
    TimeZone zone = TimeZone::system();
    const bool otherWriter = version != otherConnectionsVersion_;
    const bool zoneChanged = !zone_ || zone.identifier() != zone_->identifier();
    otherConnectionsVersion_ = version;
    zone_ = std::move(zone);
    // Unsaved changes are read as the context holds them now, and again at the next call.
    pendingDays_ = daysTouchedBy(context_.unsavedChanges(), false);
    // Both flags are tested so that a reading in parts already under way goes on instead of
    // starting over at each call.
    return (!loaded_ && !readUpTo_) || otherWriter || zoneChanged;
}

// `settled_` is dropped too, so after a restart `unsettledDays` returns each known day until it is
// marked settled again.
void RevisionHistoryCache::startReadingRows() {
    loaded_ = false;
    readUpTo_ = 0;
    facts_.clear();
    unread_.clear();
    rowsToCome_.clear();
    stale_.clear();
    settled_.clear();
    knownDays_.clear();
    revisionDays_.clear();
    rowDays_.clear();
}

void RevisionHistoryCache::readRowsPart(std::size_t rowLimit) {
    const bool toTheEnd = rowLimit == SIZE_MAX;
    // The counts are taken once, before the first row, and counted down as rows arrive. A day with
    // three rows is decoded at its third, even if that comes in a later part.
    if (*readUpTo_ == 0) rowsToCome_ = context_.rowCounts(EventRevisionEntity::description(), EventRevisionEntity::eventID);
    const auto rows = context_.fetch(EventRevisionEntity::all(), *readUpTo_, toTheEnd ? 0 : rowLimit);
    for (const auto& row : rows) {
        EventRevision revision = EventRevisionRowMapping::revision(*row);
        const UUID day = revision.eventID();
        const std::int64_t key = *row->persistentID();
        revisionDays_[key] = day;
        readUpTo_ = key;
        // Counts that fell short of the rows (a write nobody announced) leave the day to be read again whole.
        if (facts_.contains(day)) stale_.insert(day);
        unread_[day].push_back(std::move(revision));
        knownDays_.insert(day);
        if (const auto toCome = rowsToCome_.find(day); toCome != rowsToCome_.end() && --toCome->second == 0) {
            rowsToCome_.erase(toCome);
            decodeComplete(day);
        }
    }
    // A full part may not be the last. With 1000 rows and a limit of 500, the third call finds no
    // rows and finishes the reading.
    if (!toTheEnd && rows.size() == rowLimit) return;
    rowsToCome_.clear();
    for (const auto& row : context_.fetch(EventEntity::all())) {
        const UUID day = row->get(EventEntity::id);
        if (const auto key = row->persistentID()) rowDays_[*key] = day;
        knownDays_.insert(day);
    }
    readUpTo_.reset();
    loaded_ = true;
}

void RevisionHistoryCache::decodeUnread(std::size_t dayLimit) {
    for (std::size_t count = 0; count < dayLimit && !unread_.empty(); ++count) {
        auto entry = unread_.extract(unread_.begin());
        // A day a save touched since its rows were read is read again whole.
        if (!stale_.contains(entry.key()) && !pendingDays_.contains(entry.key())) {
            facts_.insert_or_assign(entry.key(), HistoryFacts::of(entry.key(), entry.mapped(), *zone_));
        } else {
            readDay(entry.key());
        }
    }
}

void RevisionHistoryCache::decodeComplete(const UUID& eventID) {
    // A day a save touched is left to decodeUnread, which reads it again whole.
    if (stale_.contains(eventID) || pendingDays_.contains(eventID)) return;
    // `readRowsPart` has just put a row of this day in `unread_`, so the extraction finds an
    // entry.
    auto entry = unread_.extract(eventID);
    facts_.insert_or_assign(eventID, HistoryFacts::of(eventID, entry.mapped(), *zone_));
}

// Dropping the unread rows first keeps `decodeUnread` from handling the day a second time. `zone_`
// must be set, which `checkStoreAndZone` does before any reading.
void RevisionHistoryCache::readDay(const UUID& eventID) {
    unread_.erase(eventID);
    std::vector<EventRevision> history;
    for (const auto& row : context_.fetch(EventRevisionEntity::withEventID(eventID))) {
        history.push_back(EventRevisionRowMapping::revision(*row));
    }
    // A day without revisions has no facts, so `forEachDay` skips it.
    if (history.empty()) {
        facts_.erase(eventID);
        return;
    }
    facts_.insert_or_assign(eventID, HistoryFacts::of(eventID, history, *zone_));
}

void RevisionHistoryCache::forEachDay(const std::function<void(const UUID&, const HistoryFacts&)>& visit) {
    bringUpToDate();
    // `visit` must not call back into the cache, because that could change `facts_` during the
    // loop.
    for (const auto& [day, facts] : facts_) visit(day, facts);
}

std::vector<UUID> RevisionHistoryCache::unsettledDays(Date now, double redactionAge) {
    bringUpToDate();
    std::unordered_set<UUID> days;
    for (const UUID& day : knownDays_) {
        if (!settled_.contains(day)) days.insert(day);
    }
    // These are added even when settled, since their unsaved changes have sent no save notice yet.
    // The set keeps each day once, in no particular order.
    for (const UUID& day : pendingDays_) days.insert(day);
    for (const auto& [day, facts] : facts_) {
        if (isRedactionDue(facts, now, redactionAge)) days.insert(day);
    }
    return std::vector<UUID>(days.begin(), days.end());
}

void RevisionHistoryCache::markSettled(const std::vector<UUID>& days) {
    for (const UUID& day : days) {
        knownDays_.insert(day);
        settled_.insert(day);
    }
}

void RevisionHistoryCache::unsettle(const std::vector<UUID>& days) {
    for (const UUID& day : days) settled_.erase(day);
}

}  // namespace kelvo
