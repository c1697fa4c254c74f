#include "Kelvo/Services/Sync/ContentFingerprintCache.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "Kelvo/Services/Sync/ContentFingerprintRows.hpp"
#include "Kelvo/Services/Sync/SyncStatusService.hpp"

namespace kelvo {
namespace {

bool touchesFingerprintedRows(const SaveChanges& changes) {
    const auto fingerprinted = [](const auto& row) { return ContentFingerprintRows::isFingerprinted(*row); };
    return std::any_of(changes.inserted.begin(), changes.inserted.end(), fingerprinted) ||
           std::any_of(changes.updated.begin(), changes.updated.end(), fingerprinted) ||
           std::any_of(changes.deleted.begin(), changes.deleted.end(), fingerprinted);
}

}  // namespace

struct ContentFingerprintCache::Followed {
    // Where a read in parts stands: the entity being read and the last row key taken in.
    struct Reading {
        std::vector<const EntityDescription*> entities;
        std::size_t entity = 0;
        std::int64_t afterKey = 0;
    };

    // Absent until the first use and after a save it could not follow; partial while `reading`.
    std::optional<ContentFingerprintRows> rows;
    std::optional<Reading> reading;
    std::optional<TimeZone> systemTimeZone;
    std::int64_t otherConnectionsVersion = 0;
    // Entities with rows deleted since: a deleted object no longer tells its row key.
    std::set<const EntityDescription*> deletedFrom;

    // Rows saved while a read in parts goes on are taken in as well: the read meets them again
    // with the same values, or not at all once deleted.
    void saved(const SaveChanges& changes) {
        if (!rows) return;
        try {
            for (const auto& row : changes.inserted) rows->put(*row, *systemTimeZone);
            for (const auto& row : changes.updated) rows->put(*row, *systemTimeZone);
        } catch (...) {
            // The save stands; the next use reads everything again and meets the error itself.
            rows.reset();
            reading.reset();
            return;
        }
        for (const auto& row : changes.deleted) {
            if (ContentFingerprintRows::isFingerprinted(*row)) deletedFrom.insert(&row->entity());
        }
    }

    // Forgets what was read once another connection committed or the system's zone changed.
    void dropIfStale(ModelContext& context, const TimeZone& zone) {
        if (rows && (context.otherConnectionsVersion() != otherConnectionsVersion || zone != *systemTimeZone)) {
            rows.reset();
            reading.reset();
        }
    }

    // Reads on, at most `rowLimit` rows (0: all that are left), starting over when nothing is kept;
    // true once every row is in.
    bool readOn(ModelContext& context, const TimeZone& zone, std::size_t rowLimit) {
        if (!rows) {
            rows.emplace();
            reading = Reading{ContentFingerprintRows::entities(context)};
            deletedFrom.clear();
            systemTimeZone = zone;
            otherConnectionsVersion = context.otherConnectionsVersion();
        }
        std::size_t taken = 0;
        while (reading && (rowLimit == 0 || taken < rowLimit)) {
            const std::size_t asked = rowLimit == 0 ? 0 : rowLimit - taken;
            const auto part = context.fetch(FetchDescriptor{reading->entities[reading->entity]}, reading->afterKey, asked);
            for (const auto& row : part) {
                rows->put(*row, zone);
                reading->afterKey = *row->persistentID();
            }
            taken += part.size();
            if (asked != 0 && part.size() == asked) continue;
            reading->afterKey = 0;
            if (++reading->entity == reading->entities.size()) reading.reset();
        }
        return !reading;
    }

    bool forgetDeletedRows(ModelContext& context) {
        for (const EntityDescription* entity : deletedFrom) {
            if (!rows->keepStoredRows(context, *entity)) return false;
        }
        deletedFrom.clear();
        return true;
    }
};

ContentFingerprintCache::~ContentFingerprintCache() { stopFollowing(); }

std::int64_t ContentFingerprintCache::fingerprint(ModelContext& context) {
    const std::shared_ptr<Followed> state = followed(context);
    // Unsaved rows are not followed; they are rare where the fingerprint is asked for.
    if (touchesFingerprintedRows(context.unsavedChanges())) return SyncStatusService::contentFingerprint(context);

    const TimeZone systemTimeZone = TimeZone::system();
    state->dropIfStale(context, systemTimeZone);
    state->readOn(context, systemTimeZone, 0);
    if (!state->forgetDeletedRows(context)) {
        state->rows.reset();
        state->readOn(context, systemTimeZone, 0);
    }
    return state->rows->fingerprint();
}

bool ContentFingerprintCache::readAhead(ModelContext& context, std::size_t rowLimit) {
    const std::shared_ptr<Followed> state = followed(context);
    if (touchesFingerprintedRows(context.unsavedChanges())) return false;
    const TimeZone systemTimeZone = TimeZone::system();
    state->dropIfStale(context, systemTimeZone);
    if (state->rows && !state->reading) return true;
    return state->readOn(context, systemTimeZone, rowLimit);
}

std::shared_ptr<ContentFingerprintCache::Followed> ContentFingerprintCache::followed(ModelContext& context) {
    if (&context != context_ || followed_.expired()) follow(context);
    return followed_.lock();
}

void ContentFingerprintCache::follow(ModelContext& context) {
    stopFollowing();
    auto followed = std::make_shared<Followed>();
    observerToken_ = context.addChangeObserver([followed](const SaveChanges& changes) { followed->saved(changes); });
    context_ = &context;
    followed_ = followed;
}

void ContentFingerprintCache::stopFollowing() {
    // The observer still holds its state only while the context that calls it exists.
    if (!followed_.expired()) context_->removeChangeObserver(observerToken_);
    context_ = nullptr;
    followed_.reset();
}

}  // namespace kelvo
