#include "Kelvo/Services/Sync/ContentFingerprintCache.hpp"

#include <algorithm>
#include <optional>
#include <set>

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
    // Absent until the first use and after a save it could not follow.
    std::optional<ContentFingerprintRows> rows;
    std::optional<TimeZone> systemTimeZone;
    std::int64_t otherConnectionsVersion = 0;
    // Entities with rows deleted since: a deleted object no longer tells its row key.
    std::set<const EntityDescription*> deletedFrom;

    void saved(const SaveChanges& changes) {
        if (!rows) return;
        try {
            for (const auto& row : changes.inserted) rows->put(*row, *systemTimeZone);
            for (const auto& row : changes.updated) rows->put(*row, *systemTimeZone);
        } catch (...) {
            // The save stands; the next use reads everything again and meets the error itself.
            rows.reset();
            return;
        }
        for (const auto& row : changes.deleted) {
            if (ContentFingerprintRows::isFingerprinted(*row)) deletedFrom.insert(&row->entity());
        }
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
    if (&context != context_ || followed_.expired()) follow(context);
    const std::shared_ptr<Followed> followed = followed_.lock();

    // Unsaved rows are not followed; they are rare where the fingerprint is asked for.
    if (touchesFingerprintedRows(context.unsavedChanges())) return SyncStatusService::contentFingerprint(context);

    const std::int64_t version = context.otherConnectionsVersion();
    TimeZone systemTimeZone = TimeZone::system();
    const bool stale = version != followed->otherConnectionsVersion || systemTimeZone != followed->systemTimeZone;
    if (followed->rows && (stale || !followed->forgetDeletedRows(context))) followed->rows.reset();
    if (!followed->rows) {
        followed->deletedFrom.clear();
        followed->rows = ContentFingerprintRows::read(context, systemTimeZone);
        followed->systemTimeZone = std::move(systemTimeZone);
        followed->otherConnectionsVersion = version;
    }
    return followed->rows->fingerprint();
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
